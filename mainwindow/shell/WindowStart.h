#pragma once

#include <QString>
#include <functional>

#include "core/settings/Settings.h"
#include "mainwindow/shell/StartupDatabase.h"
#include "platform/AppPaths.h"

namespace shell {

// The window's start, step by step in its order: the data folder and the trend files a store
// cut short left, the database, the defaults, the settings file, the link and the serial logs.
// Every step goes on whatever the one before met (a failure is noted, and told where the user
// must know it). It owns whether the start has ended, and whether the settings file could be
// read; the window's own steps are its events, run in their place.
class WindowStart {
  public:
    struct Events {
        TellFailure tell;                     // a line in red in the status log
        std::function<void()> armActivation;  // the first activation runs its block
        std::function<void()> setDefaults;    // the window's starting values
        // The settings file was read: its automatic-mode boxes are shown.
        std::function<void()> settingsRead;
        // The display settings, fonts and captions the settings set (steps of their own).
        std::function<void()> showSettings;
        // The link, its port, the Set page's clock and view (steps of their own).
        std::function<void()> openLink;
        std::function<void()> serialLogOn;  // the link writes the serial log of this run
        std::function<void()> showSuffix;   // the record suffix on the Download page
        std::function<void()> ended;        // the start has ended
    };

    WindowStart(platform::AppPaths paths, core::SettingsWindow& window, Events events);

    // Form_Load: the whole start, once per call.
    void load();
    // The settings file read (at the start, and again when asked), its damage told.
    void readSettingsFile();
    // Runs one step of the start; an error is noted and the next step runs.
    static void step(const char* name, const std::function<void()>& work);

    bool started() const { return started_; }
    // The settings file could not be read at the start (and was told so then).
    bool settingsUnreadable() const { return settingsUnreadable_; }

  private:
    void loadFolders();
    void loadDefaults();
    void loadSettings();
    void loadLink();

    platform::AppPaths paths_;
    core::SettingsWindow& window_;
    Events events_;
    bool started_ = false;
    bool settingsUnreadable_ = false;
};

}  // namespace shell
