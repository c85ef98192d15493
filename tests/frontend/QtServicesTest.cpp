#include "engine/log/LogCapture.h"
#include "frontend/services/HiddenExtensionFilter.h"
#include "frontend/services/QtBrowser.h"
#include "frontend/services/QtCredentialStore.h"
#include "frontend/services/QtFilePicker.h"
#include "frontend/services/QtSoundPlayer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace tarvisk::frontend {
namespace {

using Status = engine::ICredentialStore::Status;

// Runs the event loop until `done`; the deadline only ends a hung test, it is not a speed check.
bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(QtCredentialStore, WithoutASessionBusKeepsSecretsInMemory) {
    engine::LogCapture log;
    QtCredentialStore store(QStringLiteral("tarvisk-tests"));
    EXPECT_TRUE(store.IsMemoryOnly());

    std::vector<engine::ICredentialStore::Result> results;
    auto record = [&](const engine::ICredentialStore::Result& result) { results.push_back(result); };
    store.Get("caster", record);
    store.Set("caster", "pa55 wörd", record);
    store.Get("caster", record);
    store.Remove("caster", record);
    store.Remove("caster", record);
    store.Get("caster", record);
    ASSERT_TRUE(WaitFor([&] { return results.size() == 6; }));

    const std::vector<Status> statuses{Status::NotFound, Status::Ok, Status::Ok,
                                       Status::Ok,       Status::NotFound, Status::NotFound};
    for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(results[i].status, statuses[i]) << "request " << i;
    EXPECT_EQ(results[2].secret, "pa55 wörd");

    std::size_t notices = 0;
    for (const engine::LogLine& line : log.Lines()) {
        EXPECT_EQ(line.text.find("pa55"), std::string::npos) << line.text;
        if (line.text.rfind("QtCredentialStore: no keychain", 0) == 0) ++notices;
    }
    EXPECT_EQ(notices, 1u);
}

TEST(QtSoundPlayer, LoadsTheAppClipsAndRefusesOthers) {
    QtSoundPlayer player;
    const std::vector<std::string> clips{"Click", "SectionOn", "SectionOff"};
    for (const std::string& clip : clips) EXPECT_TRUE(player.Load(clip)) << clip;
    for (const char* clip : {"Beep", "", "../sounds/Click", "sounds/Click"})
        EXPECT_FALSE(player.Load(clip)) << clip;

    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& clip : clips)
            if (!player.IsReady(clip)) return false;
        return true;
    }));
    EXPECT_FALSE(player.IsReady("Beep"));
    // More overlapping plays than voices, a volume out of range, and a clip that is not there.
    for (int i = 0; i < 6; ++i) player.Play("Click", 2.0f);
    player.Play("Beep", 1.0f);
}

TEST(QtSoundPlayer, SaysSoWhenAClipDoesNotDecode) {
    QTemporaryDir folder;
    QFile broken(folder.filePath(QStringLiteral("Broken.wav")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("RIFF, but no sound");
    broken.close();
    engine::LogCapture log;
    QtSoundPlayer player(folder.path());

    EXPECT_TRUE(player.Load("Broken"));
    const std::string notice = "QtSoundPlayer: the clip \"Broken\" could not be decoded";
    ASSERT_TRUE(WaitFor([&] { return log.Contains(engine::LogLevel::Warning, notice); }));
    EXPECT_FALSE(player.IsReady("Broken"));
    player.Play("Broken", 1.0f);
}

TEST(QtBrowser, OpensOnlyWebAddresses) {
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://Example.com", true},
        {"http://example.com:8080/a?b=c#d", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/file", false},
        {"example.com", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::vector<QUrl> opened;
        QtBrowser browser([&](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        browser.OpenUrl(c.url);
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.url;
    }
}

QFileDialog* OpenDialog() {
    QFileDialog* found = nullptr;
    WaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

TEST(QtFilePicker, AnswersFromTheLoopAfterTheCallReturned) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("field.geojson"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    engine::FileDialogOptions options;
    options.filters = {{"KML", {".kml", ".kmz"}}, {"GeoJSON", {".geojson", ".json"}}};
    options.defaultFilter = ".JSON";
    options.initialFolder = folder.path().toStdString();
    std::vector<std::vector<std::string>> picked;
    int cancels = 0;
    QtFilePicker picker;

    picker.ShowLoadDialog(options, [&](const auto& paths) { picked.push_back(paths); }, [&] { ++cancels; });
    EXPECT_TRUE(picked.empty());
    QFileDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("GeoJSON (*.geojson *.json)"));
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");  // as the confirm button does
    ASSERT_TRUE(WaitFor([&] { return !picked.empty(); }));
    EXPECT_EQ(picked.front(), std::vector<std::string>{path.toStdString()});

    picker.ShowSaveDialog(options, [&](const auto& paths) { picked.push_back(paths); }, [&] { ++cancels; });
    EXPECT_EQ(cancels, 0);
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(WaitFor([&] { return cancels == 1; }));
    EXPECT_EQ(picked.size(), 1u);
}

TEST(HiddenExtensionFilter, HidesFilesByExtensionInAnyCase) {
    QStandardItemModel files;
    for (const char* name : {"a.zip", "b.TMP", "c.kml", "d.lnk", "etmp"}) files.appendRow(new QStandardItem(name));
    HiddenExtensionFilter filter({QStringLiteral(".tmp"), QStringLiteral("lnk"), QString()});
    filter.setSourceModel(&files);

    QStringList shown;
    for (int row = 0; row < filter.rowCount(); ++row) shown.append(filter.index(row, 0).data().toString());
    EXPECT_EQ(shown, (QStringList{"a.zip", "c.kml", "etmp"}));
}

}  // namespace
}  // namespace tarvisk::frontend
