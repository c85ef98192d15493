#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/services/IMapTileListener.h"
#include "support/FakeServices.h"

namespace tarvisk::testing {
namespace {

using engine::ICredentialStore;
using Status = ICredentialStore::Status;

TEST(ServicesFilePicker, DialogWaitsUntilPickedOrCancelled) {
    FakeFilePicker picker;
    EXPECT_FALSE(picker.Pick({"/x"}));
    EXPECT_FALSE(picker.Cancel());

    engine::FileDialogOptions options;
    options.filters = {{"KML", {".kml", ".kmz"}}};
    options.initialFileName = "export.kml";
    std::vector<std::string> picked;
    int cancels = 0;
    picker.ShowSaveDialog(options, [&](const auto& paths) { picked = paths; }, [&] { ++cancels; });
    picker.ShowLoadDialog({}, [&](const auto&) { ADD_FAILURE() << "cancelled dialog succeeded"; },
                          [&] { ++cancels; });

    ASSERT_EQ(picker.saveRequests.size(), 1u);
    EXPECT_EQ(picker.saveRequests[0].initialFileName, "export.kml");
    EXPECT_EQ(picker.saveRequests[0].filters[0].extensions, (std::vector<std::string>{".kml", ".kmz"}));
    EXPECT_EQ(picker.calls.Names(), (std::vector<std::string>{"ShowSaveDialog", "ShowLoadDialog"}));
    EXPECT_TRUE(picked.empty());

    EXPECT_TRUE(picker.Pick({"/data/a.kml"}));  // oldest first: the save dialog
    EXPECT_EQ(picked, std::vector<std::string>{"/data/a.kml"});
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(picker.Cancel());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(picker.OpenDialogs(), 0u);
}

TEST(ServicesFilePicker, CallbackMayOpenTheNextDialog) {
    FakeFilePicker picker;
    std::vector<std::string> second;
    picker.ShowLoadDialog({}, [&](const auto&) {
        picker.ShowLoadDialog({}, [&](const auto& paths) { second = paths; }, nullptr);
    }, nullptr);
    EXPECT_TRUE(picker.Pick({"/a"}));
    EXPECT_EQ(picker.OpenDialogs(), 1u);
    EXPECT_TRUE(picker.Pick({"/b", "/c"}));
    EXPECT_EQ(second, (std::vector<std::string>{"/b", "/c"}));
}

TEST(ServicesCredentialStore, AnswersEachRequestByTheStoredSecrets) {
    FakeCredentialStore store;
    std::vector<ICredentialStore::Result> results;
    auto keep = [&](const ICredentialStore::Result& r) { results.push_back(r); };

    store.Get("rtk", keep);
    store.Set("rtk", "s3cret", keep);
    store.Get("rtk", keep);
    store.Remove("rtk", keep);
    store.Remove("rtk", keep);
    store.Get("rtk", keep);

    ASSERT_EQ(results.size(), 6u);
    const std::vector<Status> expected = {Status::NotFound, Status::Ok, Status::Ok,
                                          Status::Ok, Status::NotFound, Status::NotFound};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(results[i].status, expected[i]) << "request " << i;
    EXPECT_EQ(results[2].secret, "s3cret");
    EXPECT_EQ(store.calls.Names(), (std::vector<std::string>{"Get", "Set", "Get", "Remove", "Remove", "Get"}));
    EXPECT_EQ(store.keys, std::vector<std::string>(6, "rtk"));
}

TEST(ServicesCredentialStore, FailingStoreReportsAndKeepsNothing) {
    FakeCredentialStore store;
    store.secrets["rtk"] = "old";
    store.failing = true;
    std::vector<ICredentialStore::Result> results;
    auto keep = [&](const ICredentialStore::Result& r) { results.push_back(r); };

    store.Set("rtk", "new", keep);
    store.Get("rtk", keep);
    store.Remove("rtk", keep);

    ASSERT_EQ(results.size(), 3u);
    for (const auto& r : results) {
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.error, store.failureText);
        EXPECT_EQ(r.secret, "");
    }
    EXPECT_EQ(store.secrets.at("rtk"), "old");
}

TEST(ServicesCredentialStore, DeferredRequestsRunWhenAnsweredInCallOrder) {
    FakeCredentialStore store;
    store.deferred = true;
    std::vector<std::string> order;
    store.Set("a", "1", [&](const auto& r) { order.push_back("set " + std::to_string(int(r.status))); });
    store.Get("a", [&](const auto& r) {
        order.push_back("get " + r.secret);
        store.Get("b", [&](const auto& inner) { order.push_back("get b " + std::to_string(int(inner.status))); });
    });
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(store.secrets.empty());  // not carried out before the answer
    EXPECT_EQ(store.PendingCount(), 2u);

    EXPECT_EQ(store.CompletePending(), 3u);  // the one made inside a callback too
    EXPECT_EQ(order, (std::vector<std::string>{"set 0", "get 1", "get b 1"}));

    store.Set("a", "2", [&](const auto& r) { order.push_back("late " + r.error); });
    store.failing = true;  // counts when answered, not when asked
    store.CompletePending();
    EXPECT_EQ(order.back(), "late " + store.failureText);
    EXPECT_EQ(store.secrets.at("a"), "1");
}

TEST(ServicesPermissions, RequestIsAnsweredAsTheUserWould) {
    FakePermissions permissions;
    permissions.granted = {"android.permission.CAMERA"};
    permissions.userGrants = {"android.permission.ACCESS_FINE_LOCATION"};
    std::vector<engine::PermissionResult> results;
    permissions.Request({"android.permission.ACCESS_FINE_LOCATION", "android.permission.CAMERA",
                         "android.permission.BLUETOOTH_SCAN"},
                        [&](const auto& r) { results = r; });
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(permissions.IsGranted("android.permission.ACCESS_FINE_LOCATION"));

    EXPECT_EQ(permissions.AnswerPending(), 1u);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].permission, "android.permission.ACCESS_FINE_LOCATION");
    EXPECT_TRUE(results[0].granted);
    EXPECT_TRUE(results[1].granted);
    EXPECT_FALSE(results[2].granted);
    EXPECT_TRUE(permissions.IsGranted("android.permission.ACCESS_FINE_LOCATION"));
    EXPECT_EQ(permissions.requests.size(), 1u);
    EXPECT_EQ(permissions.AnswerPending(), 0u);
}

TEST(ServicesAppUpdate, EachRequestGetsExactlyOneAnswer) {
    FakeAppUpdateService updates;
    EXPECT_FALSE(updates.AnswerInfo({}));

    std::vector<std::string> seen;
    auto onInfo = [&](const engine::AppUpdateInfo& info) {
        seen.push_back("info " + std::to_string(info.updatePriority) + " " +
                       (info.stalenessDays ? std::to_string(*info.stalenessDays) : "-"));
    };
    auto onError = [&](const std::string& name) { seen.push_back("error " + name); };
    updates.GetAppUpdateInfo(onInfo, onError);
    updates.GetAppUpdateInfo(onInfo, onError);
    EXPECT_TRUE(updates.AnswerError("API_NOT_AVAILABLE"));
    EXPECT_TRUE(updates.AnswerInfo({true, 3, std::nullopt}));
    EXPECT_FALSE(updates.AnswerError("late"));
    updates.StartImmediateUpdate();

    EXPECT_EQ(seen, (std::vector<std::string>{"error API_NOT_AVAILABLE", "info 3 -"}));
    EXPECT_EQ(updates.calls.Names(),
              (std::vector<std::string>{"GetAppUpdateInfo", "GetAppUpdateInfo", "StartImmediateUpdate"}));
}

TEST(ServicesFeedback, OnlyLoadedClipsAreHeard) {
    FakeSoundPlayer sound;
    sound.missingClips = {"missing"};
    sound.Play("click", 1.0f);
    EXPECT_TRUE(sound.Load("click"));
    EXPECT_FALSE(sound.Load("missing"));
    sound.Play("click", 0.25f);
    sound.Play("missing", 1.0f);
    ASSERT_EQ(sound.plays.size(), 1u);
    EXPECT_EQ(sound.plays[0].clip, "click");
    EXPECT_FLOAT_EQ(sound.plays[0].volume, 0.25f);
    EXPECT_EQ(sound.calls.Count("Play"), 3u);

    FakeVibrator vibrator;
    vibrator.Vibrate(50, 100);
    EXPECT_EQ(vibrator.vibrations, (std::vector<FakeVibrator::Vibration>{{50, 100}}));
}

struct CountingTileListener : engine::IMapTileListener {
    int initialized = 0;
    std::vector<std::int64_t> tiles;
    std::function<void()> onInitialized;
    void OnMapInitialized() override {
        ++initialized;
        if (onInitialized) onInitialized();
    }
    void OnTileFinished(const engine::MapTile& tile) override { tiles.push_back(tile.id); }
};

TEST(ServicesMapTiles, WorldAndLatLonConvertBothWaysAroundTheCentre) {
    FakeMapTileRenderer map;
    map.SetCenter({52.0, 13.0}, 17.875f);
    const engine::LatLon northEast{52.001, 13.002};
    const auto world = map.LatLonToWorld(northEast, false);
    EXPECT_GT(world.x, 0.0f);
    EXPECT_NEAR(world.z, 111.32f, 0.01f);
    EXPECT_FLOAT_EQ(world.y, 0.0f);
    const auto back = map.WorldToLatLon(world);
    EXPECT_NEAR(back.latitude, northEast.latitude, 1e-7);
    EXPECT_NEAR(back.longitude, northEast.longitude, 1e-7);

    map.terrainHeight = 3.5f;
    EXPECT_FLOAT_EQ(map.LatLonToWorld(northEast, true).y, 3.5f);
    EXPECT_FLOAT_EQ(map.LatLonToWorld(northEast, false).y, 0.0f);

    map.SetCenter(northEast, 14.0f);  // the world's origin moves with the centre
    const auto origin = map.LatLonToWorld(northEast, false);
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.z, 0.0f);
    EXPECT_FLOAT_EQ(map.Zoom(), 14.0f);
    ASSERT_EQ(map.centerCalls.size(), 2u);
    EXPECT_FLOAT_EQ(map.centerCalls[0].zoom, 17.875f);
}

TEST(ServicesMapTiles, RenderFillsTheTargetAtItsSize) {
    FakeMapTileRenderer map;
    engine::RgbaImage image{3, 2, {}};
    map.Render(image);
    ASSERT_EQ(image.pixels.size(), 24u);
    EXPECT_EQ(image.pixels[20], map.fill[0]);
    EXPECT_EQ(image.pixels[23], map.fill[3]);
}

TEST(ServicesMapTiles, ReportsReachEachListenerOnce) {
    FakeMapTileRenderer map;
    CountingTileListener first, second;
    map.AddListener(&first);
    map.AddListener(&first);
    map.AddListener(&second);
    EXPECT_EQ(map.ListenerCount(), 2u);
    first.onInitialized = [&] { map.RemoveListener(&first); };  // leaving while being told

    EXPECT_FALSE(map.IsInitialized());
    map.EmitInitialized();
    EXPECT_TRUE(map.IsInitialized());
    EXPECT_EQ(first.initialized, 1);
    EXPECT_EQ(second.initialized, 1);

    engine::MapTile tile;
    tile.id = 9;
    map.EmitTileFinished(tile);
    EXPECT_TRUE(first.tiles.empty());
    EXPECT_EQ(second.tiles, std::vector<std::int64_t>{9});
}

TEST(ServicesMapTiles, FactoryMakesIndependentRenderers) {
    FakeMapTileRendererFactory factory;
    auto overlay = factory.CreateRenderer();
    auto minimap = factory.CreateRenderer();
    overlay->SetCenter({48.0, 11.0}, 17.875f);
    ASSERT_EQ(factory.created.size(), 2u);
    EXPECT_EQ(factory.created[0].get(), overlay.get());
    EXPECT_NE(overlay.get(), minimap.get());
    EXPECT_DOUBLE_EQ(minimap->Center().latitude, 0.0);
    EXPECT_EQ(factory.created[1]->calls.Size(), 0u);
}

TEST(ServicesBundle, AggregatePointsAtTheOwnedFakes) {
    FakeServices fakes;
    const engine::Services services = fakes.Get();
    EXPECT_EQ(services.hostBridge, &fakes.hostBridge);
    EXPECT_EQ(services.usbCameraManager, &fakes.usbCameraManager);
    EXPECT_EQ(services.filePicker, &fakes.filePicker);
    EXPECT_EQ(services.credentialStore, &fakes.credentialStore);
    EXPECT_EQ(services.soundPlayer, &fakes.soundPlayer);
    EXPECT_EQ(services.vibrator, &fakes.vibrator);
    EXPECT_EQ(services.browser, &fakes.browser);
    EXPECT_EQ(services.permissions, &fakes.permissions);
    EXPECT_EQ(services.appUpdateService, &fakes.appUpdateService);
    EXPECT_EQ(services.mapTileRenderers, &fakes.mapTileRenderers);

    services.browser->OpenUrl("https://example.org/privacy");
    EXPECT_EQ(fakes.browser.urls, std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_EQ(engine::Services{}.hostBridge, nullptr);
}

}  // namespace
}  // namespace tarvisk::testing
