// The settings screen headless: its fields, checks, configurations, password lock and quit dialog.
#include <gtest/gtest.h>

#include "app/SettingsScreen.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Dropdown.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/ResourceStore.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/time/ManualClock.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "settings/panels/QuitSettingsModal.h"
#include "settings/panels/SettingsManager.h"
#include "settings/panels/SettingsPasswordCtrl.h"
#include "ui/NumberField.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvisk {
namespace {

using engine::LogCapture;

// Language tables are read from the resource directory given by the TARVISK_RESOURCE_DIR build
// definition, so the tests that compare labels work on the tables in that folder and not on
// made-up ones.
const std::filesystem::path tablesFolder = std::filesystem::path(TARVISK_RESOURCE_DIR) / "lang";

// GoogleTest builds a new fixture for each test, so the temporary folder, engine, settings and
// counter start fresh. Within one test they are shared: a second Open() works on the same
// settings, with whatever earlier steps stored in them.
class SettingsScreenTest : public ::testing::Test {
protected:
    // Settings have to be started before Open(), which hands their country code to the language
    // resolver. The console switch is global to the process, so its former state is kept for
    // TearDown to restore.
    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        settings.Start();
    }
    // The screen goes first, while the engine and settings it was given references to still exist
    // and console output is still off.
    void TearDown() override {
        screen.reset();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }

    // The screen in the settings' language (Polish unless a test changed it first).
    SettingsManager& Open() {
        // The resolver is made once per test and kept by later Open() calls, so a language set in
        // the settings after the first Open() does not pass through this Start().
        if (!resolver) {
            resolver = std::make_unique<LangResolver>(resources);
            resolver->Start(settings.CountryCode(), eng.controls());
        }
        // The assignment destroys the screen of an earlier Open(), so references taken from that
        // one must not be used afterwards; M() fetches the manager again.
        screen = std::make_unique<SettingsScreen>(eng, settings);
        screen->Build();
        // Both ways of leaving, through the quit dialog and through the password lock, raise the
        // same counter. The callbacks belong to one screen's dialogs and are therefore set again
        // at each Open(). Capturing this is fine because the screen is destroyed before the
        // fixture.
        screen->GetQuitSettingsModal()->goToEntryScreen = [this] { ++leftToEntry; };
        screen->GetPasswordCtrl()->leave = [this] { ++leftToEntry; };
        return *screen->GetSettingsManager();
    }
    // Needs an open screen: the pointer is not checked. Tests that reopen the screen use this
    // instead of holding on to the reference Open() returned.
    SettingsManager& M() { return *screen->GetSettingsManager(); }
    // Replaces the whole text of the field's input control in one step, so a case does not depend
    // on what was typed before it.
    void Type(NumberField& field, const std::string& text) { field.input->SetText(text); }
    // Asks the button itself. It is on when the data is valid and differs from what is stored, so
    // a false here can mean either a refused field or nothing to save.
    bool SaveEnabled() { return M().saveButton->IsInteractable(); }
    template <class T = engine::Control>
    T& Control(const std::string& path) {
        // Paths are written with the root's name in front, which the lookup from root() leaves
        // out: "Canvas/Settings/TitleText" becomes "Settings/TitleText". A path without a slash
        // stays whole, because find() then gives npos and npos + 1 wraps round to 0.
        return eng.controls().root().Get<T>(path.substr(path.find('/') + 1));
    }

    bool consoleWasEnabled = true;
    // The members from here on are declared in order of need: the engine takes the clock, the data
    // directory the folder's path, the settings the data directory. C++ destroys them in reverse,
    // so keep a new member below what it refers to.
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::TempDirectory folder{"tarvisk-settings-screen-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    engine::ResourceStore resources{tablesFolder};
    // Both pointers are empty until Open(). A test may reset them early, as the label test does to
    // build a screen without a language table.
    std::unique_ptr<LangResolver> resolver;
    std::unique_ptr<SettingsScreen> screen;
    // Times the screen asked to go back to the entry screen. It adds up over several Open() calls
    // unless a test sets it to 0.
    int leftToEntry = 0;
};

TEST_F(SettingsScreenTest, OpensOnTheFirstTabWithTheStoredValuesAndNothingToSave) {
    SettingsManager& m = Open();
    EXPECT_TRUE(m.tabs[0]->IsVisible());
    for (int i = 1; i < SettingsManager::tabCount; ++i) EXPECT_FALSE(m.tabs[i]->IsVisible()) << i;
    EXPECT_TRUE(m.mainPanel->IsVisible());
    EXPECT_FALSE(m.advancedPanel->IsVisible());
    EXPECT_EQ(m.wheelBase->input->text(), "2,5");  // Polish writes the decimal comma
    EXPECT_EQ(m.workingWidth->input->text(), "6");
    // The default implement: 8 sections of 0.75 make up the working width of 6 checked above.
    EXPECT_EQ(m.sectionList.size(), 8u);
    EXPECT_EQ(m.sectionList[0].width->input->text(), "0,75");
    EXPECT_EQ(Control<engine::Text>("Canvas/Settings/Tab3/Sections/Section1Row/Number").text(), "1: ");
    EXPECT_EQ(m.configDropdown->options(), std::vector<std::string>{"default"});
    EXPECT_EQ(m.languageDropdown->SelectedText(), "Polski");
    EXPECT_TRUE(m.IsDataValid());
    EXPECT_FALSE(m.IsSomethingChanged());
    EXPECT_FALSE(SaveEnabled());
    EXPECT_FALSE(m.removeConfigButton->IsInteractable()) << "one configuration cannot be removed";
}

// Every number field reads the point, and the comma where the language writes one; anything else is
// refused beside the field and keeps saving off.
TEST_F(SettingsScreenTest, NumberFieldsReadTheLanguagesSeparatorsAndRefuseTheRest) {
    SettingsManager& m = Open();
    // The value is compared only where the text is taken. Spaces around a number are accepted but
    // not inside it, a second separator of either kind is refused, and so is an exponent such as
    // "1e3".
    struct {
        const char* text;
        bool taken;
        float value;
    } cases[] = {{"3,1", true, 3.1f},   {"3.1", true, 3.1f},  {" 3,25 ", true, 3.25f}, {"3", true, 3.0f},
                 {"3,1,2", false, 0.f}, {"3.1.2", false, 0.f}, {"3,1.2", false, 0.f},  {"abc", false, 0.f},
                 {"", false, 0.f},      {"1e3", false, 0.f},   {"3 1", false, 0.f},    {"-", false, 0.f}};
    // These fields accept every good number in the table as it stands. Fields that want whole
    // numbers or clamp their value follow further rules and have tests of their own below.
    for (NumberField* field : {m.wheelBase.get(), m.antennaOffset.get(), m.actuatorOffset.get(), m.jointOffset.get(),
                               m.actuatorShift.get(), m.imuRollOffset.get()}) {
        for (const auto& c : cases) {
            Type(*field, c.text);
            EXPECT_EQ(m.IsDataValid(), c.taken) << field->input->Path() << " \"" << c.text << '"';
            EXPECT_EQ(field->errorText->IsVisible(), !c.taken) << field->input->Path() << " \"" << c.text << '"';
            if (c.taken) {
                // The field's text goes back through the parser, so " 3,25 " has to yield exactly
                // 3.25 whether or not the field tidied the text. With true, the comma and the
                // point are both read as the decimal separator.
                EXPECT_EQ(NumberField::Parse(field->input->text(), true), c.value);
            } else {
                EXPECT_FALSE(SaveEnabled());
            }
        }
        // IsDataValid() judges the whole form. The last case leaves "-" in this field, and without
        // a good number in its place every accepted text of the next field would be reported as
        // refused.
        Type(*field, "2,5");
    }
}

TEST_F(SettingsScreenTest, ARefusedFieldSaysWhyBesideItAndKeepsSavingOff) {
    using Field = NumberField& (*)(SettingsManager&);
    // Each case opens its own screen, so the table cannot hold references to fields. It holds
    // functions that find the field in the manager they are given; lambdas without captures
    // convert to such plain function pointers.
    const Field wheelBase = [](SettingsManager& m) -> NumberField& { return *m.wheelBase; };
    const Field antenna = [](SettingsManager& m) -> NumberField& { return *m.antennaHeight; };
    const Field autosave = [](SettingsManager& m) -> NumberField& { return *m.autosaveTime; };
    const Field width = [](SettingsManager& m) -> NumberField& { return *m.workingWidth; };
    const Field overlap = [](SettingsManager& m) -> NumberField& { return *m.overlayWidth; };
    const Field sections = [](SettingsManager& m) -> NumberField& { return *m.coulterNumber; };
    const Field sensitivity = [](SettingsManager& m) -> NumberField& { return *m.sectionSensitivity; };
    struct Case {
        const char* what;
        Field field;
        const char* text;
        bool valid;
        const char* message;  // identifier of the refusal beside the field
    };
    // The overlap is measured against the default working width of 6: "6" and "7" are refused,
    // "0,2" passes. A negative overlap is allowed and means a gap. Accepted texts must differ from
    // the stored value, because the loop also expects saving to be on for them.
    const Case cases[] = {
        // A wheelbase of 0 would leave the steering inert and the turning radius 0.
        {"wheelbase 0", wheelBase, "0", false, NumberField::positiveIdentifier},
        {"wheelbase negative", wheelBase, "-2,5", false, NumberField::positiveIdentifier},
        {"wheelbase small", wheelBase, "0,1", true, nullptr},
        {"antenna below ground", antenna, "-0,1", false, NumberField::nonNegativeIdentifier},
        {"antenna on the ground", antenna, "0", true, nullptr},
        {"autosave 0 s", autosave, "0", false, "settings_autosave_min"},
        {"autosave negative", autosave, "-5", false, "settings_autosave_min"},
        {"autosave fraction", autosave, "0,5", false, "settings_whole_number"},
        {"autosave 1 s", autosave, "1", true, nullptr},
        {"working width 0", width, "0", false, NumberField::positiveIdentifier},
        {"overlap as wide as the implement", overlap, "6", false, "settings_overlay_too_wide"},
        {"overlap wider", overlap, "7", false, "settings_overlay_too_wide"},
        {"overlap smaller", overlap, "0,2", true, nullptr},
        {"a gap between passes", overlap, "-0,2", true, nullptr},
        {"sections not whole", sections, "2,5", false, "settings_whole_number"},
        {"sensitivity not whole", sensitivity, "50,5", false, "settings_whole_number"},
    };
    for (const Case& c : cases) {
        // A new screen per case reads the stored values again, so a refused text does not carry
        // over into the next case. The settings themselves are shared, and they stay at their
        // defaults because OnSave() is called only for refused texts.
        SettingsManager& m = Open();
        NumberField& field = c.field(m);
        Type(field, c.text);
        EXPECT_EQ(m.IsDataValid(), c.valid) << c.what;
        EXPECT_EQ(SaveEnabled(), c.valid) << c.what;
        EXPECT_EQ(field.errorText->IsVisible(), !c.valid) << c.what;
        if (c.message) {
            EXPECT_EQ(field.errorText->langIdentifier(), c.message) << c.what;
        }
        if (!c.valid) {
            // Calls the handler directly, past the greyed button, to show that saving itself turns
            // refused data away. The wheelbase and autosave time must still be the default 2.5 and
            // 300.
            m.OnSave();
            EXPECT_EQ(settings.WheelBase(), 2.5f) << c.what << ": nothing refused is saved";
            EXPECT_EQ(settings.AutosaveTime(), 300.0f) << c.what;
        }
    }
}

// Out-of-range numbers in these two fields are not refused but moved to the nearest limit, and the
// field's text is replaced by the result.
TEST_F(SettingsScreenTest, SensitivityAndSectionCountAreClampedAndWrittenBack) {
    SettingsManager& m = Open();
    // Sensitivity is held to 0 to 100 and the section count to 1 to 100, so "150" becomes "100"
    // and "-4" becomes "1". The last entry has to stay a count of 6, since the checks after the
    // loop build on it.
    struct {
        NumberField* field;
        const char* typed;
        const char* shown;
    } cases[] = {{m.sectionSensitivity.get(), "150", "100"}, {m.sectionSensitivity.get(), "-3", "0"},
                 {m.sectionSensitivity.get(), "55", "55"},   {m.coulterNumber.get(), "0", "1"},
                 {m.coulterNumber.get(), "250", "100"},      {m.coulterNumber.get(), "-4", "1"},
                 {m.coulterNumber.get(), "6", "6"}};
    for (const auto& c : cases) {
        Type(*c.field, c.typed);
        EXPECT_EQ(c.field->input->text(), c.shown) << c.typed;
        EXPECT_FALSE(c.field->errorText->IsVisible()) << c.typed;
        EXPECT_TRUE(m.IsDataValid()) << c.typed;
    }
    // The rows follow the count, with equal widths of the working width.
    ASSERT_EQ(m.sectionList.size(), 6u);
    EXPECT_EQ(m.sectionList[5].width->input->text(), "1");
    // A new working width is shared out again over the existing rows: 3 / 6 gives 0,5 each, where
    // 6 / 6 gave 1 before. The count stays at 6.
    Type(*m.workingWidth, "3");
    ASSERT_EQ(m.sectionList.size(), 6u);
    EXPECT_EQ(m.sectionList[0].width->input->text(), "0,5");
}

TEST_F(SettingsScreenTest, SectionWidthsMustBePositiveAndMakeUpTheWorkingWidth) {
    SettingsManager& m = Open();
    // Three sections of the default working width 6 start at 2 each, and the widths in the table
    // have to add up to that 6.
    Type(*m.coulterNumber, "3");
    // The sum alone is not enough: 3 + 3 + 0 and 4 + 4 - 2 both make 6 but contain a width that is
    // not positive. A difference of 0.0001 is already refused, and the two decimal separators may
    // be mixed between rows.
    struct {
        std::vector<const char*> widths;
        bool valid;
    } cases[] = {{{"2", "2", "2"}, true},     {{"2", "2", "1,9"}, false}, {{"2,5", "2,5", "1"}, true},
                 {{"3", "3", "0"}, false},    {{"4", "4", "-2"}, false},  {{"2", "x", "2"}, false},
                 {{"1.5", "3,5", "1"}, true}, {{"2", "2", "2,0001"}, false}};
    for (const auto& c : cases) {
        // The sum may be wrong while the three widths are being typed, so validity is looked at
        // only after the last one.
        for (std::size_t i = 0; i < 3; ++i) Type(*m.sectionList[i].width, c.widths[i]);
        EXPECT_EQ(m.IsDataValid(), c.valid) << c.widths[0] << " " << c.widths[1] << " " << c.widths[2];
        EXPECT_EQ(m.sectionWarning->IsVisible(), !c.valid) << c.widths[2];
    }
    // Equal widths again on request.
    m.EqualizeSectionConfigs();
    EXPECT_TRUE(m.IsDataValid());
    EXPECT_EQ(m.sectionList[2].width->input->text(), "2");
}

TEST_F(SettingsScreenTest, RevertingAFieldToItsStoredTextDisablesSavingAgain) {
    SettingsManager& m = Open();
    // The pairs run one after another on the same screen, so each revert has to restore its field
    // completely or the following cases fail too. The second pair goes back with "2.5" instead of
    // "2,5": another separator for the same number is not a change.
    struct {
        std::function<void()> change;
        std::function<void()> revert;
    } cases[] = {
        {[&] { Type(*m.wheelBase, "3"); }, [&] { Type(*m.wheelBase, "2,5"); }},
        {[&] { Type(*m.wheelBase, "3"); }, [&] { Type(*m.wheelBase, "2.5"); }},
        {[&] { m.backendIp->SetText("10.0.0.2"); }, [&] { m.backendIp->SetText("127.0.0.1"); }},
        {[&] { m.relayToggle->SetIsOn(true); }, [&] { m.relayToggle->SetIsOn(false); }},
        {[&] { m.SelectHarvesterType(); }, [&] { m.SelectTractorSimpleType(); }},
        {[&] { m.touchSoundSlider->SetValue(0.3f); }, [&] { m.touchSoundSlider->SetValue(1.0f); }},
        {[&] { m.rtkMountPoint->SetText("MP1"); }, [&] { m.rtkMountPoint->SetText(""); }},
        {[&] { Type(*m.sectionList[0].width, "1"); }, [&] { Type(*m.sectionList[0].width, "0,75"); }},
    };
    // The cases hold only functions, so the index is what names the failing one in the message.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cases[i].change();
        EXPECT_TRUE(m.IsSomethingChanged()) << i;
        cases[i].revert();
        EXPECT_FALSE(m.IsSomethingChanged()) << i;
        EXPECT_FALSE(SaveEnabled()) << i;
    }
}

TEST_F(SettingsScreenTest, AnAddressThatIsNoIpAddressIsRefused) {
    SettingsManager& m = Open();
    // Only literal IPv4 and IPv6 addresses pass; host names are refused, even "localhost". Unlike
    // the number fields, this one does not ignore a leading space.
    struct {
        const char* address;
        bool valid;
    } cases[] = {{"127.0.0.1", true},  {"192.168.10.20", true}, {"::1", true},          {"localhost", false},
                 {"backend.lan", false}, {"256.1.1.1", false},  {"", false},            {"127.0.0", false},
                 {" 127.0.0.1", false}};
    for (const auto& c : cases) {
        m.backendIp->SetText(c.address);
        EXPECT_EQ(m.IsDataValid(), c.valid) << c.address;
        EXPECT_EQ(Control<engine::Text>("Canvas/Settings/Tab2/BackendIpRow/BackendIpError").IsVisible(), !c.valid)
            << c.address;
    }
}

TEST_F(SettingsScreenTest, ANewConfigurationNeedsAFreeNameAndComesFromTheDefaultsOrACopy) {
    // "default" gets a steer map and a wheelbase of 2.8, which a new configuration would not have.
    // That is how the test tells a configuration made from the defaults (2,5 and no map) from a
    // copy (2,8 with the map).
    settings.SetSteerMap(std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{120}));
    settings.SetWheelBase(2.8f);
    settings.Save();
    Open();
    M().ShowCreateConfigPanel();
    // A name of nothing but spaces counts as empty, and names are compared with regard to case, so
    // "Default" is free although "default" is taken.
    struct {
        const char* name;
        bool usable;
    } names[] = {{"", false}, {"   ", false}, {"default", false}, {"Default", true}, {"big tractor", true}};
    for (const auto& c : names) {
        M().newConfigName->SetText(c.name);
        EXPECT_EQ(M().createAcceptButton->IsInteractable(), c.usable) << '"' << c.name << '"';
        if (c.usable) continue;
        // Called past the greyed button: a bad name must add nothing and leave the dialog open.
        // Usable names skip this step, so the list still has one entry after the loop.
        M().CreateConfiguration();
        EXPECT_EQ(M().workConfigList.size(), 1u) << '"' << c.name << '"';
        EXPECT_TRUE(M().createConfigModal->IsVisible());
    }
    // From the defaults.
    M().newConfigName->SetText("fresh");
    M().CreateConfiguration();
    ASSERT_EQ(M().workConfigList.size(), 2u);
    EXPECT_EQ(M().currWorkConfig->name, "fresh");
    EXPECT_EQ(M().wheelBase->input->text(), "2,5");
    EXPECT_FALSE(M().currWorkConfig->steerMap);
    EXPECT_EQ(M().sectionList.size(), 8u);
    // As a copy of "default", which keeps its steer map.
    M().ShowCreateConfigPanel();
    M().useTemplateToggle->SetIsOn(true);
    // Entry 0 of the template list is "default", the configuration prepared at the start of the
    // test.
    M().templateDropdown->SetValue(0);
    M().newConfigName->SetText("copy");
    M().CreateConfiguration();
    ASSERT_EQ(M().workConfigList.size(), 3u);
    EXPECT_EQ(M().wheelBase->input->text(), "2,8");
    // Nothing has been saved yet, so the settings still answer for "default" and their map is the
    // one the copy must have taken over.
    EXPECT_EQ(M().currWorkConfig->steerMap, settings.SteerMap());
    // Only in the edited list until saved.
    EXPECT_EQ(settings.AllWorkConfigurations().size(), 1u);
    EXPECT_TRUE(M().IsSomethingChanged());
    M().OnSave();
    EXPECT_EQ(settings.AllWorkConfigurations().size(), 3u);
    EXPECT_EQ(settings.WorkConfigName(), "copy") << "the configuration shown when saving becomes active";
}

// Walks through both stages of a removal: the confirmation dialog changes only the edited list,
// and the stored list follows with the save.
TEST_F(SettingsScreenTest, RemovingAsksFirstAndTakesEffectOnSave) {
    SettingsManager& m = Open();
    // With a single configuration the request is ignored, so the dialog cannot lead to an empty
    // list even if it is called past the greyed button.
    m.ShowRemoveConfigModal();
    EXPECT_FALSE(m.removeConfigModal->IsVisible()) << "the only configuration";
    m.ShowCreateConfigPanel();
    m.newConfigName->SetText("second");
    m.CreateConfiguration();
    m.OnSave();
    ASSERT_EQ(settings.AllWorkConfigurations().size(), 2u);
    ASSERT_EQ(settings.WorkConfigName(), "second");
    EXPECT_TRUE(m.removeConfigButton->IsInteractable());
    m.ShowRemoveConfigModal();
    ASSERT_TRUE(m.removeConfigModal->IsVisible());
    EXPECT_EQ(m.removeConfigNameText->text(), "second");
    // Takes out the configuration being shown, "second", and the screen falls back to the
    // remaining one. The save further down then makes "default" active, since the one shown when
    // saving becomes the active one.
    m.RemoveConfiguration();
    EXPECT_FALSE(m.removeConfigModal->IsVisible());
    ASSERT_EQ(m.workConfigList.size(), 1u);
    EXPECT_EQ(m.currWorkConfig->name, "default");
    EXPECT_FALSE(m.removeConfigButton->IsInteractable());
    EXPECT_EQ(settings.AllWorkConfigurations().size(), 2u) << "not before the save";
    m.OnSave();
    ASSERT_EQ(settings.AllWorkConfigurations().size(), 1u);
    EXPECT_EQ(settings.WorkConfigName(), "default");
}

TEST_F(SettingsScreenTest, RenamingKeepsTheStoredNameUntilSaved) {
    SettingsManager& m = Open();
    // An unsaved edit made before the renaming, to show that the renaming neither drops it nor
    // reloads the stored values.
    Type(*m.wheelBase, "3,3");
    m.ShowRenameConfigPanel();
    EXPECT_FALSE(m.renameAcceptButton->IsInteractable()) << "the same name";
    m.renameConfigName->SetText(" ");
    EXPECT_FALSE(m.renameAcceptButton->IsInteractable());
    m.renameConfigName->SetText("John Deere");
    ASSERT_TRUE(m.renameAcceptButton->IsInteractable());
    m.RenameConfiguration();
    EXPECT_EQ(m.configDropdown->options(), std::vector<std::string>{"John Deere"});
    EXPECT_EQ(m.wheelBase->input->text(), "3,3") << "the edit stays";
    EXPECT_EQ(settings.WorkConfigName(), "default");
    EXPECT_EQ(settings.WorkConfiguration()->name, "default");
    m.OnSave();
    EXPECT_EQ(settings.WorkConfigName(), "John Deere");
    EXPECT_EQ(settings.WheelBase(), 3.3f);
    // Still one configuration: the new name replaces the old one and does not add a second entry.
    EXPECT_EQ(settings.AllWorkConfigurations().size(), 1u);
}

TEST_F(SettingsScreenTest, SelectingAConfigurationShowsItAndSavingMakesItActive) {
    SettingsManager& m = Open();
    m.ShowCreateConfigPanel();
    m.newConfigName->SetText("small");
    m.CreateConfiguration();
    // Belongs to "small" alone. "default" keeps its 2,5, so the field shows which of the two
    // configurations is selected.
    Type(*m.wheelBase, "1,9");
    m.OnSave();
    LogCapture log;
    m.configDropdown->SetValue(0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Configuration selected: default"));
    EXPECT_EQ(m.wheelBase->input->text(), "2,5");
    // Showing another configuration than the active one already counts as a change, without any
    // field being edited.
    EXPECT_TRUE(SaveEnabled());
    m.OnSave();
    EXPECT_EQ(settings.WorkConfigName(), "default");
    EXPECT_EQ(settings.WheelBase(), 2.5f);
}

TEST_F(SettingsScreenTest, SavingWritesEveryFieldToTheFile) {
    SettingsManager& m = Open();
    LogCapture log;
    // Values are chosen to differ from the defaults wherever possible, so that a field the save
    // leaves out shows up when the file is read back.
    Type(*m.wheelBase, "3,1");
    Type(*m.antennaHeight, "2,75");
    Type(*m.antennaOffset, "-0,4");
    Type(*m.imuRollOffset, "1,5");
    Type(*m.overlayWidth, "0,1");
    Type(*m.sectionSensitivity, "80");
    Type(*m.autosaveTime, "60");
    Type(*m.workingWidth, "6");
    // Comes after the working width, so the 6 rows get 6 / 6 = 1 each. That is the vector of six
    // 1.0 expected from SectionsWidth() below.
    Type(*m.coulterNumber, "6");
    Type(*m.actuatorOffset, "2,2");
    Type(*m.jointOffset, "0,5");
    Type(*m.actuatorShift, "0,3");
    m.SelectTractorJointType();
    m.backendIp->SetText("192.168.1.5");
    m.rtkAddress->SetText("caster.example");
    m.rtkPort->SetText("2101");
    m.rtkUserName->SetText("farmer");
    m.rtkPassword->SetText("s3cret-caster");
    m.rtkMountPoint->SetText("MP");
    m.touchSoundSlider->SetValue(0.25f);
    m.sectionSoundSlider->SetValue(0.75f);
    m.uiScaleSlider->SetValue(2.0f);
    // Some controls are stored in another form than they show: this toggle switched off is read
    // back as vehicle view 1, and the scale slider's 2.0 as the whole number 2.
    m.view3DToggle->SetIsOn(false);
    m.stagingToggle->SetIsOn(true);
    m.relayToggle->SetIsOn(true);
    m.camHorizontalFlipToggle->SetIsOn(true);
    m.camVerticalFlipToggle->SetIsOn(true);
    ASSERT_TRUE(SaveEnabled());
    m.saveButton->Press();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Save!"));
    EXPECT_FALSE(SaveEnabled()) << "nothing left to save";

    // A second Settings on the same directory has to get its values from what was written there,
    // so the checks below do not merely see the first object's memory.
    Settings reread{data};
    reread.Start();
    EXPECT_EQ(reread.WheelBase(), 3.1f);
    EXPECT_EQ(reread.AntennaHeight(), 2.75f);
    EXPECT_EQ(reread.AntennaOffset(), -0.4f);
    EXPECT_EQ(reread.ImuRollOffset(), 1.5f);
    EXPECT_EQ(reread.OverlayWidth(), 0.1f);
    EXPECT_EQ(reread.SectionSensitivity(), 80);
    EXPECT_EQ(reread.AutosaveTime(), 60.0f);
    EXPECT_EQ(reread.WorkingWidth(), 6.0f);
    EXPECT_EQ(reread.CoulterNumber(), 6);
    EXPECT_EQ(reread.SectionsWidth(), std::vector<float>(6, 1.0f));
    EXPECT_EQ(reread.ActuatorOffset(), 2.2f);
    EXPECT_EQ(reread.JointOffset(), 0.5f);
    EXPECT_EQ(reread.ActuatorShift(), 0.3f);
    EXPECT_EQ(reread.ActuatorType(), 1);
    EXPECT_EQ(reread.VehicleType(), 0);
    EXPECT_EQ(reread.BackendIp(), "192.168.1.5");
    EXPECT_EQ(reread.RtkAddress(), "caster.example");
    EXPECT_EQ(reread.RtkPort(), "2101");
    EXPECT_EQ(reread.RtkUserName(), "farmer");
    EXPECT_EQ(reread.RtkMountPoint(), "MP");
    EXPECT_EQ(reread.TouchSound(), 0.25f);
    EXPECT_EQ(reread.SectionStateSound(), 0.75f);
    EXPECT_EQ(reread.UiDownscaleLevel(), 2);
    EXPECT_EQ(reread.VehicleView(), 1);
    EXPECT_TRUE(reread.AllowStagingVersion());
    EXPECT_TRUE(reread.RelayOpenOnActive());
    EXPECT_TRUE(reread.CamHorizontalFlip());
    EXPECT_TRUE(reread.CamVerticalFlip());
    // The capture began before the password was typed, so both the typing and the save are
    // covered: no line may contain it.
    for (const engine::LogLine& line : log.Lines())
        EXPECT_EQ(line.text.find("s3cret-caster"), std::string::npos) << line.text;
}

// The caster password comes from the credential store, which may answer after the screen opened: a
// save must not write the still empty field over it.
TEST_F(SettingsScreenTest, ACasterPasswordThatArrivesLateIsShownAndKept) {
    SettingsManager& m = Open();
    eng.RunFrame();
    // Stands in for the late answer of the store. The field takes it over during the next frame
    // and treats it as the stored value, so it does not count as an edit.
    settings.SetRtkPassword("from the store");
    eng.RunFrame();
    EXPECT_EQ(m.rtkPassword->text(), "from the store");
    EXPECT_FALSE(m.IsSomethingChanged());
    Type(*m.wheelBase, "3");
    // Another field is what gets saved here. The password must come through unchanged, which it
    // would not if the field were still empty.
    m.OnSave();
    EXPECT_EQ(settings.RtkPassword(), "from the store");
    // One the driver typed is his.
    m.rtkPassword->SetText("typed");
    // A second answer arrives after the driver has typed. The field now differs from the stored
    // value, so the frame must leave it alone.
    settings.SetRtkPassword("other");
    eng.RunFrame();
    EXPECT_EQ(m.rtkPassword->text(), "typed");
}

TEST_F(SettingsScreenTest, TheLanguageShowsAtOnceAndGoesBackWhenLeftUnsaved) {
    SettingsManager& m = Open();
    engine::Text& title = Control<engine::Text>("Canvas/Settings/TitleText");
    ASSERT_EQ(title.text(), "Ustawienia");
    Type(*m.wheelBase, "3,25");
    // Entry 1 is English. The labels change on the spot, and the number fields are rewritten with
    // the point, including the unsaved 3,25; they would otherwise show the form of the old
    // language.
    m.languageDropdown->SetValue(1);
    EXPECT_EQ(title.text(), "Settings");
    EXPECT_EQ(Control<engine::Text>("Canvas/Settings/Buttons/SaveButton/Label").text(), "Save");
    // The numbers keep their values in the new language's form.
    EXPECT_EQ(m.wheelBase->input->text(), "3.25");
    EXPECT_EQ(m.sectionList[0].width->input->text(), "0.75");
    EXPECT_TRUE(m.IsDataValid());
    EXPECT_TRUE(SaveEnabled());
    m.backButton->Press();
    ASSERT_TRUE(screen->GetQuitSettingsModal()->IsShown());
    // Leaving only raises the counter here, so the screen still exists and title can be read
    // again: the preview must be back to Polish and the edited wheelbase dropped.
    screen->GetQuitSettingsModal()->QuitWithoutSaving();
    EXPECT_EQ(leftToEntry, 1);
    EXPECT_EQ(title.text(), "Ustawienia");
    EXPECT_EQ(settings.CountryCode(), "pl-PL");
    EXPECT_EQ(settings.WheelBase(), 2.5f);
}

TEST_F(SettingsScreenTest, TheInterfaceScaleShowsAtOnceAndGoesBackWhenLeftUnsaved) {
    Open();
    eng.RunFrame();  // the scaler starts
    // The reference height grows by 5 percent of the designed height per step. The stored scale is
    // 4, so dividing by 1.2 gives the designed height; step 10 then has to make it 1.5 times as
    // large, and reverting returns it to 1.2 times.
    const float designed = eng.controls().referenceResolution().y / (1.0f + 0.05f * 4.0f);
    M().uiScaleSlider->SetValue(10.0f);
    EXPECT_FLOAT_EQ(eng.controls().referenceResolution().y, designed * 1.5f);
    M().RevertPreview();
    EXPECT_FLOAT_EQ(eng.controls().referenceResolution().y, designed * 1.2f);
}

TEST_F(SettingsScreenTest, TheQuitDialogAsksOnlyWhenSomethingChanged) {
    struct Case {
        const char* what;
        std::function<void(SettingsManager&)> edit;
        bool asks;
        bool canSave;
    };
    const Case cases[] = {
        {"nothing changed", [](SettingsManager&) {}, false, false},
        {"a valid change", [&](SettingsManager& m) { Type(*m.wheelBase, "3"); }, true, true},
        {"a refused change", [&](SettingsManager& m) { Type(*m.wheelBase, "0"); }, true, false},
    };
    for (const Case& c : cases) {
        // The cases share the fixture, and the second one saves a wheelbase of 3. Counter and
        // wheelbase are put back before the screen opens, so that every case starts from 2.5.
        leftToEntry = 0;
        settings.SetWheelBase(2.5f);
        SettingsManager& m = Open();
        c.edit(m);
        QuitSettingsModal& quit = *screen->GetQuitSettingsModal();
        quit.OnBackButton();
        EXPECT_EQ(quit.IsShown(), c.asks) << c.what;
        EXPECT_EQ(leftToEntry, c.asks ? 0 : 1) << c.what;
        // Without changes the back button has left at once, so there is no dialog to go on with.
        if (!c.asks) continue;
        EXPECT_EQ(quit.saveAndQuitButton->IsInteractable(), c.canSave) << c.what;
        EXPECT_EQ(quit.invalidText->IsVisible(), !c.canSave) << c.what;
        // Staying closes the dialog without leaving and keeps the edit, which is why the next
        // press of the back button asks again.
        quit.Stay();
        EXPECT_FALSE(quit.IsShown());
        EXPECT_EQ(leftToEntry, 0);
        quit.OnBackButton();
        if (c.canSave) {
            quit.saveAndQuitButton->Press();
            EXPECT_EQ(settings.WheelBase(), 3.0f) << c.what;
        } else {
            // With a refused field the way out is to leave without saving, and the stored
            // wheelbase stays at 2.5.
            quit.leaveButton->Press();
            EXPECT_EQ(settings.WheelBase(), 2.5f) << c.what;
        }
        EXPECT_EQ(leftToEntry, 1) << c.what;
    }
}

TEST_F(SettingsScreenTest, APasswordIsSetTwiceStoredAsItsHashAndLocksTheScreen) {
    LogCapture log;
    // Contains letters outside ASCII, so entering, hashing and comparing are tried with multi-byte
    // characters as well.
    const std::string password = "Żółw-42";
    SettingsManager& m = Open();
    SettingsPasswordCtrl& lock = *screen->GetPasswordCtrl();
    EXPECT_FALSE(lock.IsLocked());
    m.passwordToggle->SetIsOn(true);
    ASSERT_TRUE(lock.IsSetupShown());
    // None of these pairs may be accepted. Two empty fields match each other, but an empty
    // password is refused all the same.
    struct {
        const char* first;
        const char* second;
        bool acceptable;
    } cases[] = {{"", "", false}, {"abc", "", false}, {"abc", "abd", false}, {"", "abc", false}};
    for (const auto& c : cases) {
        lock.newPasswordInput->SetText(c.first);
        lock.repeatPasswordInput->SetText(c.second);
        EXPECT_EQ(lock.setupAcceptButton->IsInteractable(), c.acceptable) << c.first << "/" << c.second;
    }
    lock.newPasswordInput->SetText(password);
    lock.repeatPasswordInput->SetText(password);
    ASSERT_TRUE(lock.setupAcceptButton->IsInteractable());
    lock.setupAcceptButton->Press();
    EXPECT_FALSE(lock.IsSetupShown());
    EXPECT_TRUE(m.passwordToggle->isOn());
    EXPECT_TRUE(lock.newPasswordInput->text().empty()) << "the typed password is not kept";
    EXPECT_FALSE(settings.SettingsPassword()) << "only on save";
    ASSERT_TRUE(SaveEnabled());
    m.OnSave();
    // The expected value comes from the class's own hash function: 64 characters, whatever the
    // length of the password. The settings must hold this and not the typed text.
    const std::string hash = SettingsPasswordCtrl::Hash(password);
    ASSERT_EQ(hash.size(), 64u);
    EXPECT_EQ(settings.SettingsPassword(), hash);

    // Closes the screen completely and opens a new one, which finds the stored hash and starts
    // locked.
    screen.reset();
    Open();
    SettingsPasswordCtrl& again = *screen->GetPasswordCtrl();
    ASSERT_TRUE(again.IsLocked());
    EXPECT_FALSE(M().root->IsInteractableInHierarchy()) << "nothing under the lock takes a tap";
    again.passwordInput->SetText("wrong");
    again.verifyAcceptButton->Press();
    EXPECT_TRUE(again.IsLocked());
    EXPECT_TRUE(again.wrongPasswordText->IsVisible());
    again.passwordInput->SetText(password);
    // Same check as the button press above, called directly. Unlocking must not count as a change,
    // or the screen would offer to save right after it opened.
    again.Verify();
    EXPECT_FALSE(again.IsLocked());
    EXPECT_TRUE(M().root->IsInteractableInHierarchy());
    EXPECT_FALSE(M().IsSomethingChanged());

    // Switched off, the lock goes on save.
    M().passwordToggle->SetIsOn(false);
    EXPECT_TRUE(SaveEnabled());
    M().OnSave();
    // Asks through HasPassword() because that is what decides whether a stored value means a lock.
    EXPECT_FALSE(SettingsPasswordCtrl::HasPassword(settings.SettingsPassword()));
    // Covers the whole course from setting the password to removing it, for the plain text as well
    // as the hash.
    for (const engine::LogLine& line : log.Lines()) {
        EXPECT_EQ(line.text.find(password), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(hash), std::string::npos) << line.text;
    }
}

TEST_F(SettingsScreenTest, CancellingTheLockLeavesTheScreen) {
    // Put straight into the settings, without the setup dialog, so that the screen opens locked.
    settings.SetSettingsPassword(SettingsPasswordCtrl::Hash("x"));
    Open();
    ASSERT_TRUE(screen->GetPasswordCtrl()->IsLocked());
    // The back key under the lock leaves as well, and asks nothing.
    screen->GetQuitSettingsModal()->OnBackButton();
    EXPECT_FALSE(screen->GetQuitSettingsModal()->IsShown());
    EXPECT_EQ(leftToEntry, 1);
    screen.reset();
    Open();
    screen->GetPasswordCtrl()->CancelVerify();
    // The counter was not reset, so 2 means one leave by the back key and one by cancelling.
    EXPECT_EQ(leftToEntry, 2);
}

TEST_F(SettingsScreenTest, CalibrationButtonsAreGreyedUntilWiredAndWhileChangesWait) {
    SettingsManager& m = Open();
    // The panel as it is without the screen's dialogs.
    m.openSteerCalibration = nullptr;
    m.openImuCalibration = nullptr;
    // The buttons follow the callbacks with the frame, so one has to run after the callbacks are
    // taken away, and again after they are set below.
    eng.RunFrame();
    EXPECT_FALSE(m.startCalibrationButton->IsInteractable());
    EXPECT_FALSE(m.imuCalibrationButton->IsInteractable());
    // There is no steer map yet, so the view for creating one is shown. Once a map is set, the
    // overwriting view takes its place.
    EXPECT_TRUE(m.calibCreateView->IsVisible());
    EXPECT_FALSE(m.calibOverwriteView->IsVisible());
    int steerOpened = 0;
    int imuOpened = 0;
    m.openSteerCalibration = [&] { ++steerOpened; };
    m.openImuCalibration = [&] { ++imuOpened; };
    eng.RunFrame();
    ASSERT_TRUE(m.startCalibrationButton->IsInteractable());
    ASSERT_TRUE(m.imuCalibrationButton->IsInteractable());
    m.ClickTabButton(static_cast<int>(SettingsManager::Tab::calibration));
    m.startCalibrationButton->Press();
    m.imuCalibrationButton->Press();
    EXPECT_EQ(steerOpened, 1);
    EXPECT_EQ(imuOpened, 1);

    Type(*m.wheelBase, "3");
    // No frame has run since the edit: a change locks the button at once.
    EXPECT_FALSE(m.startCalibrationButton->IsInteractable()) << "the calibration runs on what is stored";
    EXPECT_TRUE(m.calibLockedText->IsVisible());
    // Past the greyed button, the handler refuses by itself while changes wait, so the count stays
    // at 1.
    m.OpenCalibrationPanel();
    EXPECT_EQ(steerOpened, 1);
    // Back to the stored value, so that the map and the roll offset below are the only changes to
    // save.
    Type(*m.wheelBase, "2,5");

    // The dialogs' answers: a map shown at once and stored on save, a roll offset in its field.
    m.SetNewSteerMap(std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{1234}));
    EXPECT_TRUE(m.calibOverwriteView->IsVisible());
    EXPECT_FALSE(m.calibCreateView->IsVisible());
    // Arrives as a number and is written into the field in the language's form, "-0,75".
    m.SetNewRollOffset(-0.75f);
    EXPECT_EQ(m.imuRollOffset->input->text(), "-0,75");
    EXPECT_FALSE(settings.SteerMap());
    ASSERT_TRUE(SaveEnabled());
    m.OnSave();
    ASSERT_TRUE(settings.SteerMap());
    EXPECT_EQ(*settings.SteerMap(), std::vector<std::int32_t>{1234});
    EXPECT_EQ(settings.ImuRollOffset(), -0.75f);
}

TEST_F(SettingsScreenTest, EveryLabelIsInBothTablesAndShowsItsEnglishTextBuiltIn) {
    Open();
    // The dialogs' refusals too.
    M().ShowCreateConfigPanel();
    // This name is taken, and the texts below break one rule each: autosave below its minimum, a
    // section count that is not whole, an overlap of 9 on a width of 6, an antenna below ground.
    // The refusals' identifiers are then on their labels when the tree is walked.
    M().newConfigName->SetText("default");
    Type(*M().autosaveTime, "0");
    Type(*M().coulterNumber, "2,5");
    Type(*M().overlayWidth, "9");
    Type(*M().antennaHeight, "-1");
    std::vector<engine::Text*> labels;
    // Collects every text with a language identifier, from the root down. It is a std::function
    // because the lambda has to call itself by name.
    std::function<void(engine::Control&)> walk = [&](engine::Control& control) {
        if (auto* text = dynamic_cast<engine::Text*>(&control); text && !text->langIdentifier().empty())
            labels.push_back(text);
        for (int i = 0; i < control.ChildCount(); ++i) walk(control.GetChild(i));
    };
    walk(eng.controls().root());
    // Guards against a walk that finds too little: with an empty list the loops below would pass
    // without checking anything.
    ASSERT_GT(labels.size(), 60u);
    for (const char* language : {"English", "pl-PL"}) {
        LangResolver table(resources);
        table.ReadProperties(language);
        for (engine::Text* label : labels) {
            const auto shown = table.Translate(label->langIdentifier());
            EXPECT_TRUE(shown) << language << ": " << label->Path() << " " << label->langIdentifier();
        }
    }
    LangResolver english(resources);
    english.ReadProperties("English");
    screen.reset();
    resolver.reset();
    // The current resolver is a static pointer. It is cleared after the table has been read and
    // the old screen is gone, so the screen built next finds no language to translate with.
    LangResolver::self = nullptr;
    // Built without a table: the built-in texts are the English ones.
    screen = std::make_unique<SettingsScreen>(eng, settings);
    screen->Build();
    // These pointers lead into the destroyed screen, and walk adds to the same list, so it must be
    // emptied before the new tree is collected.
    labels.clear();
    walk(eng.controls().root());
    for (engine::Text* label : labels)
        EXPECT_EQ(english.Translate(label->langIdentifier()).value_or("?"), label->text()) << label->Path();
}

}  // namespace
}  // namespace tarvisk
