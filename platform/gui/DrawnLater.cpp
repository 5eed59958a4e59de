#include "platform/gui/DrawnLater.h"

namespace platform {

DrawnLater::DrawnLater(QWidget& widget) : widget_(&widget) {
    // A widget that fills its background, or paints every pixel of its place, covers that
    // place; not drawn, it would leave there the pixels of whatever stood in that place before.
    // Without either the page's background does.
    QList<QWidget*> widgets = widget.findChildren<QWidget*>();
    widgets.prepend(&widget);
    for (QWidget* each : widgets) {
        covering_.push_back(
            {each, each->autoFillBackground(), each->testAttribute(Qt::WA_OpaquePaintEvent)});
        each->setAutoFillBackground(false);
        each->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    widget.setUpdatesEnabled(false);
}

DrawnLater::~DrawnLater() {
    for (const Covering& each : covering_) {
        if (!each.widget) continue;
        each.widget->setAutoFillBackground(each.filled);
        each.widget->setAttribute(Qt::WA_OpaquePaintEvent, each.opaque);
    }
    if (!widget_) return;
    widget_->setUpdatesEnabled(true);
    widget_->update();
}

}  // namespace platform
