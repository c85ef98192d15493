// The GUI test's fixture: the app on screen, driven like a user would (real window, real OpenGL under
// Xvfb, the simulated backend of the desktop host bridge, taps on the drawn items). Each test file of
// this folder adds its flows as TEST_F(GuiFlow, ...); every test starts the app afresh.
#pragma once

#include "app/EntryScreen.h"
#include "app/WorkScreen.h"
#include "app/WorkControl.h"
#include "guidance/PathManager.h"
#include "guidance/panels/RefLinePanel.h"
#include "vehicle/SerializableUtmObject.h"
#include "coverage/Actuator.h"
#include "engine/io/DataDirectory.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "storage/panels/ArchiveModal.h"
#include "storage/panels/FileItem.h"
#include "storage/WorkStorage.h"
#include "ui/CircularLoading.h"
#include "engine/controls/ControlTree.h"
#include "engine/io/TempDirectory.h"
#include "frontend/FrontendApp.h"
#include "vehicle/Vehicle.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QUdpSocket>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace tarvisk::frontend {

// Generous: the simulated backend needs a few seconds to connect the devices and reach an RTK fix.
constexpr int kWaitMs = 60000;

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

inline QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = FindItem(child, name)) return found;
    }
    return nullptr;
}

// Ports nobody uses now, so that an app running beside the test does not meet it.
inline AppHost::Ports FreePorts() {
    QTcpServer tcp;
    QUdpSocket udp;
    tcp.listen(QHostAddress::LocalHost, 0);
    udp.bind(QHostAddress::LocalHost, 0);
    return {static_cast<std::int32_t>(tcp.serverPort()), static_cast<std::int32_t>(udp.localPort())};
}

class GuiFlow : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<FrontendApp>(data.Path(), FreePorts());
        ASSERT_TRUE(app->Load());
        window = app->Window();
        ASSERT_NE(window, nullptr);
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override { app.reset(); }

    QQuickItem* Item(const QString& name) { return FindItem(window->contentItem(), name); }

    // A left click in the middle of the named item, once it is shown.
    void Tap(const QString& name) {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (item = Item(name)) != nullptr; })) << "no item " << name.toStdString();
        // Dialogs lay themselves out again as they change: tap where the item has come to rest.
        QPointF centre;
        ASSERT_TRUE(WaitFor([&] {
            const QPointF before = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::qWait(100);
            centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            return centre == before && item->isVisible();
        })) << name.toStdString() << " does not come to rest";
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // A double click in the middle of the named item, once it is shown.
    void DoubleTap(const QString& name) {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (item = Item(name)) != nullptr; })) << "no item " << name.toStdString();
        QTest::qWait(300);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // The screen is shown and its load (with the progress circle) is over.
    // Keeps a picture of the window in the artifacts folder and returns it.
    QImage Shot(const std::string& name) {
        const std::filesystem::path artifacts = TARVISK_GUI_ARTIFACT_DIR;
        std::filesystem::create_directories(artifacts);
        QTest::qWait(200);
        const QImage shot = window->grabWindow();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString((artifacts / (name + ".png")).string())));
        return shot;
    }

    bool OnScreen(const QString& screen) {
        return WaitFor([&] { return app->Host().screen() == screen && !app->Host().IsLoading(); });
    }

    // Every control of the screen is drawn by some QML, and no QML names a control that is not there.
    void ExpectAllControlsBound(const std::string& screen) {
        ControlsBridge& bridge = app->Bridge();
        bridge.ForgetAsked();
        bridge.RefreshAll();
        QTest::qWait(300);
        std::set<std::string> controls;
        std::function<void(const engine::Control&)> walk = [&](const engine::Control& control) {
            controls.insert(control.Path());
            for (int i = 0; i < control.ChildCount(); ++i) walk(control.GetChild(i));
        };
        walk(app->Host().GetEngine().controls().root());
        std::set<std::string> asked;
        for (const QString& path : bridge.Asked()) asked.insert(path.toStdString());
        for (const std::string& path : controls)
            EXPECT_TRUE(asked.count(path)) << screen << ": no QML draws " << path;
        for (const std::string& path : asked)
            EXPECT_TRUE(controls.count(path)) << screen << ": QML names no control " << path;
    }

    // From the entry screen to a new work on the work screen, the vehicle made and moving on the
    // simulated field. Returns the screen.
    WorkScreen* OpenNewWork() {
        EXPECT_TRUE(OnScreen("EntryScene"));
        Tap("Canvas/EntryMenu/NewWorkButton");
        EXPECT_TRUE(WaitFor([&] { return Item("Canvas/NewWorkModal/AcceptButton") != nullptr; }));
        Tap("Canvas/NewWorkModal/AcceptButton");
        if (!OnScreen("MainScene")) return nullptr;
        WorkScreen* work = app->Host().GetWorkScreen();
        if (!work || !WaitFor([&] { return work->GetVehicle() != nullptr; })) return nullptr;
        const engine::Vector3 start = work->GetVehicle()->GetModelPivotPointPosition();
        const bool moved = WaitFor([&] {
            const engine::Vector3 now = work->GetVehicle()->GetModelPivotPointPosition();
            return std::hypot(now.x - start.x, now.z - start.z) > 5.0f;
        });
        return moved ? work : nullptr;
    }

    // A guidance line typed from coordinates in the line panel, through the vehicle and 111 m north of it
    // (in the Polish interface's decimal comma); `beforeAccept` runs with the dialog filled in.
    void TypeLineNorthOfTheVehicle(WorkScreen* work, const std::function<void()>& beforeAccept = {}) {
        ASSERT_TRUE(WaitFor([&] { return work->GetWorkControl()->GetUtmObject().has_value(); })) << "no frame origin";
        const SerializableUtmObject utm = *work->GetWorkControl()->GetUtmObject();
        const auto here = RefLinePanel::WorldToLatLon(utm, work->GetVehicle()->GetModelPivotPointPosition());
        Tap("Canvas/MainBar/RefLineButton");
        const QString geoButton = QStringLiteral("Canvas/RefLinePanel/TabA/NewLineButtons/GeoLineButton");
        ASSERT_TRUE(WaitFor([&] { return Item(geoButton) != nullptr && app->Bridge().interactable(geoButton); }));
        Tap(geoButton);
        const auto typeDegrees = [&](const char* field, double degrees) {
            Tap(QStringLiteral("Canvas/RefLineGeoModal/") + field);
            QString text = QString::number(degrees, 'f', 8);
            text.replace('.', ',');
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (QChar c : text) QTest::keyClick(window, c.toLatin1());
        };
        typeDegrees("ALat", here[0]);
        typeDegrees("ALon", here[1]);
        typeDegrees("BLat", here[0] + 0.001);
        typeDegrees("BLon", here[1]);
        if (beforeAccept) beforeAccept();
        Tap("Canvas/RefLineGeoModal/Buttons/AcceptButton");
        ASSERT_TRUE(WaitFor([&] { return Item("Canvas/RefLineGeoModal") == nullptr; }))
            << "the dialog says: " << app->Bridge().text("Canvas/RefLineGeoModal/ReasonError").toStdString();
    }

    engine::TempDirectory data;
    std::unique_ptr<FrontendApp> app;
    QQuickWindow* window = nullptr;
};

}  // namespace tarvisk::frontend
