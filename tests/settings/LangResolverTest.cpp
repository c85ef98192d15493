#include <gtest/gtest.h>

#include "engine/controls/ControlTree.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/io/Files.h"
#include "engine/io/ResourceStore.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "settings/LangResolver.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvisk {
namespace {

using engine::LogLevel;
using engine::Text;

class LangResolverTest : public ::testing::Test {
protected:
    engine::TempDirectory folder{"tarvisk-lang-"};
    engine::ResourceStore resources{folder.Path()};
    engine::ControlTree controls;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void WriteTable(const std::string& language, const std::string& content) {
        ASSERT_TRUE(engine::Files::WriteAtomically(folder.Resolve("tarvisk_" + language + ".txt"), content));
    }
    Text& Label(engine::Control& parent, const std::string& name, const std::string& identifier,
                const std::string& builtIn) {
        auto& label = parent.Add<Text>(name, builtIn);
        label.SetLangIdentifier(identifier);
        return label;
    }
};

TEST_F(LangResolverTest, ReadsEntriesAsTheTableWritesThem) {
    const struct {
        const char* what;
        std::string table;
        std::string identifier;
        std::optional<std::string> shown;
    } cases[] = {
        {"plain entry", "a=Hello", "a", "Hello"},
        {"text after a second separator is dropped", "a=one=two", "a", "one"},
        {"line break escape", "a=two\\nlines", "a", "two\nlines"},
        {"other escapes", "a=\\tx \\\\ \\\"q\\\" \\'s\\'", "a", "\tx \\ \"q\" 's'"},
        {"unknown escape stays", "a=C:\\path\\x", "a", "C:\\path\\x"},
        {"backslash at the end stays", "a=end\\", "a", "end\\"},
        {"escaped backslash before n", "a=\\\\n", "a", "\\n"},
        {"CR LF line ends", "a=Hello\r\nb=World\r\n", "b", "World"},
        {"CR of the first line", "a=Hello\r\nb=World\r\n", "a", "Hello"},
        {"lines without separator are skipped", "# comment\na=x", "# comment", std::nullopt},
        {"later line wins", "a=1\na=2", "a", "2"},
        {"empty value is an entry", "a=", "a", ""},
        {"key is taken exactly", "a =b", "a", std::nullopt},
        {"byte order mark", "\xEF\xBB\xBF" "a=x", "a", "x"},
        {"UTF-8 kept", "a=Szerokość robocza", "a", "Szerokość robocza"},
        {"missing key", "a=x", "b", std::nullopt},
    };
    for (const auto& c : cases) {
        WriteTable("pl-PL", c.table);
        LangResolver resolver(resources);
        resolver.ReadProperties("pl-PL");
        EXPECT_EQ(resolver.Translate(c.identifier), c.shown) << c.what;
    }
}

TEST_F(LangResolverTest, ALanguageWithoutTableLoadsEnglish) {
    WriteTable("English", "a=Hello");
    WriteTable("pl-PL", "a=Cześć");
    const struct {
        const char* code;
        const char* language;
        const char* shown;
    } cases[] = {{"en-US", "English", "Hello"}, {"de-DE", "English", "Hello"}, {"pl-PL", "pl-PL", "Cześć"}};
    for (const auto& c : cases) {
        LangResolver resolver(resources);
        resolver.ReadProperties(c.code);
        EXPECT_EQ(resolver.language(), c.language) << c.code;
        EXPECT_EQ(resolver.Translate("a"), c.shown) << c.code;
    }
}

TEST_F(LangResolverTest, NoTableAtAllLeavesBuiltInTextsAndWarns) {
    engine::LogCapture log;
    Text& label = Label(controls.root(), "L", "a", "Built in");
    LangResolver resolver(resources);
    resolver.Start("pl-PL", controls);
    EXPECT_EQ(resolver.language(), "English");
    EXPECT_EQ(label.text(), "Built in");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "LangResolver: no translation table for pl-PL"));
}

TEST_F(LangResolverTest, TranslatesEveryLabelWithAnIdentifierHiddenOnesToo) {
    WriteTable("pl-PL", "title=Tytuł\nhidden=Ukryty\nlines=jeden\\ndwa\nplain=Nie");
    auto& panel = controls.root().Add<engine::Panel>("Panel");
    panel.SetVisible(false);
    Text& title = Label(controls.root(), "Title", "title", "Title");
    Text& hidden = Label(panel, "Hidden", "hidden", "Hidden");
    Text& lines = Label(panel, "Lines", "lines", "one");
    Text& missing = Label(controls.root(), "Missing", "missing", "Built in");
    // A label without identifier keeps its text even when its text or name is a key of the table.
    Text& plain = controls.root().Add<Text>("plain", "plain");

    LangResolver resolver(resources);
    resolver.Start("pl-PL", controls);
    EXPECT_EQ(title.text(), "Tytuł");
    EXPECT_EQ(hidden.text(), "Ukryty");
    EXPECT_EQ(lines.text(), "jeden\ndwa");
    EXPECT_EQ(missing.text(), "Built in");
    EXPECT_EQ(plain.text(), "plain");
}

TEST_F(LangResolverTest, KeysTheNewTableLacksKeepTheEarlierTranslation) {
    WriteTable("pl-PL", "both=Oba\nonly_polish=Tylko polski");
    WriteTable("English", "both=Both");
    Text& both = Label(controls.root(), "Both", "both", "built-in both");
    Text& onlyPolish = Label(controls.root(), "OnlyPolish", "only_polish", "built-in only");

    LangResolver resolver(resources);
    resolver.Start("pl-PL", controls);
    resolver.ReloadTranslation("en-US", controls);
    EXPECT_EQ(resolver.language(), "English");
    EXPECT_EQ(both.text(), "Both");
    EXPECT_EQ(onlyPolish.text(), "Tylko polski");
}

TEST_F(LangResolverTest, TheFirstResolverServesTheScreensBuiltLater) {
    WriteTable("pl-PL", "a=Polski");
    WriteTable("English", "a=English");
    ASSERT_EQ(LangResolver::self, nullptr);

    Text& orphan = controls.root().Add<Text>("Orphan", "Orphan");
    orphan.SetLangIdentifier("a");
    LangResolver::ResolveIfAny(orphan);
    EXPECT_EQ(orphan.text(), "Orphan") << "nothing happens before the first screen";
    EXPECT_EQ(LangResolver::TranslateIfAny("a", "built in"), "built in");

    auto first = std::make_unique<LangResolver>(resources);
    first->Start("pl-PL", controls);
    EXPECT_EQ(LangResolver::self, first.get());

    // The next screen's resolver would load English; the run's resolver translates with its own table.
    engine::ControlTree nextScreen;
    Text& label = Label(nextScreen.root(), "L", "a", "built in");
    {
        LangResolver second(resources);
        second.Start("en-US", nextScreen);
        EXPECT_EQ(label.text(), "Polski");
        EXPECT_EQ(LangResolver::self, first.get());
        EXPECT_TRUE(second.language().empty()) << "a later resolver loads nothing";
    }
    EXPECT_EQ(LangResolver::self, first.get());

    Text& late = LangResolver::AddLabel(nextScreen.root(), "Late", "a", "built in");
    EXPECT_EQ(late.text(), "Polski");
    EXPECT_EQ(late.langIdentifier(), "a");
    EXPECT_EQ(LangResolver::TranslateIfAny("a", "built in"), "Polski");
    EXPECT_EQ(LangResolver::TranslateIfAny("missing", "built in"), "built in");

    first.reset();
    EXPECT_EQ(LangResolver::self, nullptr);
}

}  // namespace
}  // namespace tarvisk
