#include "platform/gui/DrawnLater.h"

namespace platform {

DrawnLater::DrawnLater(QWidget& widget) : widget_(&widget) {
    // A widget that fills its background covers its place; not drawn, it would leave there
    // the pixels of whatever stood in that place before. Without it the page's background does.
    filled_.emplace_back(&widget, widget.autoFillBackground());
    for (QWidget* child : widget.findChildren<QWidget*>())
        filled_.emplace_back(child, child->autoFillBackground());
    for (const auto& [each, filled] : filled_)
        each->setAutoFillBackground(false);
    widget.setUpdatesEnabled(false);
}

DrawnLater::~DrawnLater() {
    for (const auto& [each, filled] : filled_)
        if (each) each->setAutoFillBackground(filled);
    if (!widget_) return;
    widget_->setUpdatesEnabled(true);
    widget_->update();
}

}  // namespace platform
