#pragma once

#include <gtest/gtest.h>

#include <QFile>

#include "core/ModMain.h"
#include "core/SaveFolder.h"
#include "core/settings/Settings.h"
#include "graph/uclZvdGraph.h"
#include "runtime/RuntimeError.h"
#include "tests/support/TempProgramFolder.h"

// The settings file's tests: a main window as the file sees it, and a program folder with the
// settings values at their starting values before and after each test.
namespace testsupport {

using namespace core;

// The main window as far as the settings file sees it.
class FakeWindow : public SettingsWindow {
  public:
    int16_t state = 0;
    float width = 9000, height = 6000;
    int16_t checks[3] = {0, 1, 0};
    graph::uclZvdGraph graph;
    bool failReads = false;

    int16_t WindowState() const override { return state; }
    void setWindowState(int16_t s) override {
        if (s < 0 || s > 2) throw rt::RuntimeError(380, "Invalid property value");
        state = s;
    }
    float Width() const override {
        if (failReads) throw rt::RuntimeError(380, "Invalid property value");
        return width;
    }
    void setWidth(float w) override { width = w; }
    float Height() const override { return height; }
    void setHeight(float h) override { height = h; }
    int16_t chkLog(int i) const override { return checks[i]; }
    void setChkLog(int i, int16_t v) override { checks[i] = v; }
    GraphColorProperties& zvdGraph() override { return graph; }
};

// Starting values as the main window gives them before reading the file.
inline void resetSettings() {
    ExecuteCount = 0;
    SerialLogEnabled = false;
    FactoryRecordSuffix.clear();
    IrCommNum = 4;
    CommSettings = QStringLiteral("921600,n,8,1");
    TimeoutSeconds = 3;
    RetryLimit = 3;
    AutoCalibrationMode = AutoLoadMode = AutoRemoveData = false;
    SettingsFont = StdFont{false, 0, false, QStringLiteral("Sans"), 9.0, false, false, 400};
    GraphColors.fill(0);
    LimitDays = 0;
    CalibRange.fill(0);
    PrintLineWidths.fill(1);
    CalUnitOnWait = 45;
    CalSpanOnWait = 90;
    CalSpanOffWait = 45;
    CompletelyView = false;
    TrendSearchBefore = -30;
    TrendSearchAfter = 45;
    SettingsPassword = QStringLiteral("start");
    LastSaveFolder.clear();
    DefaultInstrument = clsInstrument();
}

class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }

    QString path() const { return folder.paths().settingsFile(); }
    void write(const QByteArray& content) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read() const {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    testsupport::TempProgramFolder folder;
    FakeWindow window;
};

}  // namespace testsupport
