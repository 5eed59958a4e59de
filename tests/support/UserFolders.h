#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The user's home and documents folders as the system names them, made anew for one test under
// a temporary folder and put back when it ends: HOME, and the user-dirs file
// (XDG_CONFIG_HOME/user-dirs.dirs) that names the documents folder "$HOME/My Papers". The
// documents folder is made, or left missing as on a system without one.
namespace testsupport {

class UserFolders {
  public:
    enum class Documents { Present, Missing };

    explicit UserFolders(Documents documents = Documents::Present)
        : documentsMade_(documents == Documents::Present),
          oldHome_(qgetenv("HOME")),
          oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
        EXPECT_TRUE(root_.isValid());
        QDir().mkpath(home());
        QDir().mkpath(config());
        if (documentsMade_) QDir().mkpath(this->documents());
        QFile dirs(config() + QStringLiteral("/user-dirs.dirs"));
        EXPECT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/My Papers\"\n");
        dirs.close();
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
    }
    ~UserFolders() {
        restore("HOME", oldHome_);
        restore("XDG_CONFIG_HOME", oldConfig_);
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    QString home() const { return root_.filePath(QStringLiteral("home")); }
    QString documents() const { return home() + QStringLiteral("/My Papers"); }
    // Where a save dialog first opens for this user: the documents folder, or the home folder
    // when there is none.
    QString firstFolder() const { return documentsMade_ ? documents() : home(); }
    // A folder of the user's, made: one a test saves into.
    QString folder(const QString& name) const {
        const QString path = root_.filePath(name);
        QDir().mkpath(path);
        return path;
    }

  private:
    QString config() const { return root_.filePath(QStringLiteral("config")); }
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir root_;
    bool documentsMade_;
    QByteArray oldHome_, oldConfig_;
};

// A user with a documents folder and one without: a test of the first save dialog takes both.
struct DocumentsCase {
    const char* name;
    UserFolders::Documents documents;
};
inline constexpr DocumentsCase EitherDocumentsFolder[] = {
    {"a documents folder", UserFolders::Documents::Present},
    {"no documents folder", UserFolders::Documents::Missing}};

}  // namespace testsupport
