// The interactive spell check (the Spellcheck command's check) on documents read through the load
// method, with the program's checkers over the system's Hunspell dictionaries. The spelling dialog
// is a script that clicks the dialog's buttons through the same routine the program's form calls,
// so Change All, Ignore All and Add do to the checker what they do in the program.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/interfaces/ProofingServices.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "editing/selection/Selection.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/spelling/InteractiveCheck.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/EngineServices.h"
#include "services/Progress.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>

namespace vel {
namespace {

struct TClick {
    int button;
    std::u16string replacement = {}; // empty: the proposed one
    bool typed = false; // the replacement was typed (even empty)
};

// The spelling dialog as a script of clicks; records what it was shown.
class TScriptedSpellingUi final : public ISpellingUi {
public:
    int ShowSpellingDialog(const TSpellDialogFinding& asked, std::u16string& replacement) override
    {
        // The dialog looks the suggestions up once it shows the word.
        TSpellDialogFinding finding = asked;
        LookUpSuggestions(finding);
        shown.push_back(finding);
        editing.push_back(watched ? watched->EditedHeaderFooter : nullptr);
        for (;;) {
            if (clicks.empty())
                return sdrCancel;
            const TClick click = clicks.front();
            clicks.pop_front();
            std::u16string text
                = click.typed || !click.replacement.empty() ? click.replacement : finding.Replacement;
            const int result = SpellDialogButtonClick(nullptr, finding, click.button, text, -1);
            if (result != kSpellDialogStaysOpen) {
                replacement = text;
                return result;
            }
        }
    }
    bool ChooseLanguage(int32_t& language) override
    {
        ++languageAsked;
        if (!chosenLanguage)
            return false;
        language = chosenLanguage;
        return true;
    }
    bool EditWordList(
        std::vector<std::u16string>& words, const std::string&, const std::u16string& initial) override
    {
        editorInitial = initial;
        words.push_back(initial);
        return true;
    }

    std::deque<TClick> clicks;
    std::vector<TSpellDialogFinding> shown;
    const TDoc* watched = nullptr; // its edited header or footer is noted for each word shown
    std::vector<const TField*> editing; // the edited header or footer per word shown
    int32_t chosenLanguage = 0;
    int languageAsked = 0;
    std::u16string editorInitial;
};

class InteractiveSpellcheckTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder = temp.Path() / "Spellcheck";
        auto manager = std::make_unique<TSpellcheckManager>(
            std::vector<std::filesystem::path> { folder, SystemDictionaryFolder() });
        manager->ScanSpellcheckers();
        SetSpellcheckManager(std::move(manager));
        ApplySpellingOptions(0x1F0);
        SetSpellingUi(&ui);
        SpellRunFlags() = 0;
    }
    void TearDown() override
    {
        SetSpellingUi(nullptr);
        SetSpellcheckManager(nullptr);
        EngineTest::TearDown();
    }

    std::unique_ptr<TDoc> LoadRtf(const std::string& body)
    {
        const std::filesystem::path file = temp.Path() / "Check.rtf";
        std::ofstream(file, std::ios::binary)
            << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" << body << "}";
        auto doc = test::LoadFixture(file);
        return doc;
    }

    static std::string Text(const TDoc& doc, int story = stMain)
    {
        std::string out;
        for (int32_t p = doc.FirstParOfStory(story); p <= doc.LastParOfStory(story); ++p) {
            std::u16string t;
            for (int32_t i = 0; i + 1 < doc.Pars[size_t(p)]->CharCount; ++i)
                t += doc.Pars[size_t(p)]->GetChar(i);
            out += (out.empty() ? "" : "|") + Utf16ToUtf8(t);
        }
        return out;
    }

    void Check(TDoc& doc) { EngineService<IProofingService>().CheckDocument(doc, 0, {}); }

    std::vector<std::string> ShownWords() const
    {
        std::vector<std::string> out;
        for (const TSpellDialogFinding& f : ui.shown)
            out.push_back(Utf16ToUtf8(f.Word));
        return out;
    }
    std::string LastMessage() const { return messages.shown.empty() ? "" : messages.shown.back().text; }

    TScriptedSpellingUi ui;
    std::filesystem::path folder;
};

constexpr const char* kEnglish = "\\lang1033 ";

TEST_F(InteractiveSpellcheckTest, ChangeAllIgnoreAllAddThenOneUndoRestores)
{
    auto doc = LoadRtf(std::string(kEnglish) + "teh Zorblax teh Quibbleton Zorblax teh.\\par");
    ui.clicks = { { sdbChangeAll, u"the" }, { sdbIgnoreAll }, { sdbAddWord } };
    messages.script = { { mrYes, false } }; // create "My Dictionary 1.tlx"
    Check(*doc);

    // Each word is asked about once: Change All and Ignore All answer the later ones.
    EXPECT_EQ(ShownWords(), (std::vector<std::string> { "teh", "Zorblax", "Quibbleton" }));
    EXPECT_FALSE(ui.shown[0].Suggestions.empty());
    EXPECT_EQ(Text(*doc), "the Zorblax the Quibbleton Zorblax the.");
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_NE(
        messages.shown[0].text.find("No custom dictionary is currently available for this language (English"),
        std::string::npos);
    EXPECT_EQ(LastMessage(), "Spellchecking complete.\r3 change(s) made.");
    std::string bytes;
    std::error_code ec;
    ASSERT_TRUE(ReadFileBytes(folder / "My Dictionary 1.tlx", bytes, ec));
    EXPECT_EQ(bytes, "Quibbleton");

    // The run's replacements undo as one step.
    Undo(*doc);
    EXPECT_EQ(Text(*doc), "teh Zorblax teh Quibbleton Zorblax teh.");

    // A second run: the Change All list of the first is gone, the added word stays correct.
    ui.shown.clear();
    ui.clicks = { { sdbIgnore }, { sdbIgnore }, { sdbIgnore } };
    // Undo left the replaced text selected; the check starts from the caret.
    SetSelection(*doc, 0, 0, 0, 0, 0);
    Check(*doc);
    EXPECT_EQ(ShownWords(), (std::vector<std::string> { "teh", "teh", "teh" }));
}

// What the status bar's progress display is told: the run's caption over the paragraphs, steps that
// only go forward and stay within that count, and the end, also when the user closes the dialog.
class TRecordedProgress final : public IProgress {
public:
    void Begin(std::string_view text, int64_t total) override
    {
        captions.emplace_back(text);
        totals.push_back(total);
    }
    void Step(int64_t done) override { steps.push_back(done); }
    void End() override { ++ends; }
    bool Cancelled() const override { return false; }
    std::vector<std::string> captions;
    std::vector<int64_t> totals;
    std::vector<int64_t> steps;
    int ends = 0;
};

TEST_F(InteractiveSpellcheckTest, TheRunShowsItsProgressOverTheParagraphs)
{
    auto doc = LoadRtf(std::string(kEnglish) + "One teh.\\par Two.\\par Three wrds.\\par");
    for (const bool close : { false, true }) {
        TRecordedProgress progress;
        SetProgress(&progress);
        ui.shown.clear();
        ui.clicks = close ? std::deque<TClick> { { sdbClose } }
                          : std::deque<TClick> { { sdbIgnore }, { sdbIgnore } };
        SetSelection(*doc, 0, 0, 0, 0, 0);
        Check(*doc);
        SetProgress(nullptr);
        ASSERT_EQ(progress.captions, (std::vector<std::string> { "Spellchecking ..." })) << close;
        EXPECT_EQ(progress.totals.front(), doc->ParCount());
        ASSERT_FALSE(progress.steps.empty());
        EXPECT_TRUE(std::is_sorted(progress.steps.begin(), progress.steps.end()));
        EXPECT_LE(progress.steps.back(), doc->ParCount());
        EXPECT_EQ(progress.steps.back(), close ? 1 : 3) << "the run stops where the user closed it";
        EXPECT_EQ(progress.ends, 1);
    }
}

TEST_F(InteractiveSpellcheckTest, CloseEndsTheRunWithoutTheSummary)
{
    auto doc = LoadRtf(std::string(kEnglish) + "Wrng wrds hre.\\par");
    ui.clicks = { { sdbChange, u"Wrong" }, { sdbClose } };
    Check(*doc);
    EXPECT_EQ(ShownWords(), (std::vector<std::string> { "Wrng", "wrds" }));
    EXPECT_EQ(Text(*doc), "Wrong wrds hre.");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InteractiveSpellcheckTest, DoubledWordProposesTheSingleWord)
{
    auto doc = LoadRtf(std::string(kEnglish) + "It is the the end.\\par");
    ui.clicks = { { sdbChange } };
    Check(*doc);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].Doubled);
    EXPECT_EQ(Utf16ToUtf8(ui.shown[0].Word), "the the");
    EXPECT_EQ(Text(*doc), "It is the end.");
}

// The check of a selection offers the remainder (optional message 10); No leaves it unchecked.
TEST_F(InteractiveSpellcheckTest, SelectionOffersTheRemainder)
{
    for (const bool yes : { false, true }) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ui.shown.clear();
        messages.shown.clear();
        auto doc = LoadRtf(std::string(kEnglish) + "Frist Ferstt. Secnd Sekondd.\\par");
        SetSelection(*doc, 0, 14, 0, 28, 0);
        ui.clicks = { { sdbIgnore }, { sdbChange, u"Second" }, { sdbIgnore }, { sdbIgnore } };
        messages.script = { { yes ? mrYes : mrNo, false } };
        Check(*doc);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown[0].text,
            "Velmoria has finished checking the current selection. Would you like to spellcheck the "
            "remainder of "
            "this document?");
        EXPECT_EQ(ShownWords(),
            yes ? (std::vector<std::string> { "Secnd", "Sekondd", "Frist", "Ferstt" })
                : (std::vector<std::string> { "Secnd", "Sekondd" }));
        EXPECT_EQ(Text(*doc), "Frist Ferstt. Secnd Second.");
    }
}

// Headers and footers are offered after the body (optional message 24). They are checked where the
// user edits them: each one the pages show is entered while its words are asked about, headers
// before footers; a first-page header the pages do not show is not checked; the caret returns to
// the body.
TEST_F(InteractiveSpellcheckTest, HeadersAndFootersAreOfferedAndVisitedInPlace)
{
    auto doc = LoadRtf(std::string("{\\footer \\pard\\plain ") + kEnglish + "Ftrwrd\\par}"
        + "{\\header \\pard\\plain " + kEnglish + "Xqzheadr txt\\par}" + "{\\headerf \\pard\\plain "
        + kEnglish + "Zzunshown\\par}" + kEnglish + "Body.\\par");
    ASSERT_GT(doc->StoryCounts[stHeadersFooters], 0);
    ui.watched = doc.get();
    ui.clicks = { { sdbIgnore }, { sdbIgnore }, { sdbIgnore } };
    messages.script = { { mrYes, false } };
    Check(*doc);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text,
        "Velmoria has finished checking the body of this document. Would you like to spellcheck its headers "
        "and footers now?");
    EXPECT_EQ(ShownWords(), (std::vector<std::string> { "Xqzheadr", "txt", "Ftrwrd" }));
    ASSERT_EQ(ui.editing.size(), 3u);
    EXPECT_NE(ui.editing[0], nullptr) << "the header is entered for its words";
    EXPECT_EQ(ui.editing[1], ui.editing[0]);
    EXPECT_NE(ui.editing[2], nullptr);
    EXPECT_NE(ui.editing[2], ui.editing[0]) << "then the footer";
    EXPECT_EQ(doc->EditedHeaderFooter, nullptr);
    EXPECT_LE(doc->Caret.Par, doc->LastParOfStory(stMain)) << "the caret is back in the body";
}

// Text without a language: the user is asked for one, it is applied and the check runs again.
TEST_F(InteractiveSpellcheckTest, UncodedTextAsksForALanguage)
{
    auto doc = LoadRtf("\\lang1024 Uncodd text.\\par");
    ui.chosenLanguage = 1033;
    ui.clicks = { { sdbIgnore } };
    Check(*doc);
    EXPECT_EQ(ui.languageAsked, 1);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text,
        "No specific language coding could be found for any fragment of this document.\rPlease specify which "
        "language you wish Velmoria to use.");
    EXPECT_EQ(ShownWords(), (std::vector<std::string> { "Uncodd" }));
    EXPECT_EQ(SpellcheckManager().LanguageAt(*doc, { 0, 0, 0, 0 }), 1033);
}

// Uncoded words next to English ones are skipped and the summary says so.
TEST_F(InteractiveSpellcheckTest, SkippedUncodedWordsAreReported)
{
    auto doc = LoadRtf(std::string(kEnglish) + "Good text. {\\lang1024 Uncodd}\\par");
    Check(*doc);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(
        LastMessage().rfind("Spellchecking complete.\r0 change(s) made.\r\rCaution! All text fragments", 0),
        0u);
}

// A one-word check (from the spelling menu) has no Ignore and asks before Change All.
TEST_F(InteractiveSpellcheckTest, OneWordChangeAllAsksForTheWholeDocument)
{
    auto doc = LoadRtf(std::string(kEnglish) + "Onee twoo.\\par");
    SetSelection(*doc, 0, 0, 0, 4, 0);
    SpellRunFlags() = srfOneWord;
    ui.clicks = { { sdbChangeAll } };
    messages.script = { { mrYes, false } };
    Check(*doc);
    SpellRunFlags() &= uint8_t(~srfOneWord);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].OneWord);
    EXPECT_TRUE(SpellRunFlags() & srfWholeDocumentAsked);
    EXPECT_EQ(Text(*doc), "Onee twoo.");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "This function requires spellchecking of the entire document.\r\rDo you want Velmoria to start "
        "spellchecking the whole document?");
}

// Add Replacement with nothing typed keeps the dialog open with its message; Edit opens the editor
// with the word and saves what it returns.
TEST_F(InteractiveSpellcheckTest, AddReplacementNeedsTextAndEditSavesTheList)
{
    auto doc = LoadRtf(std::string(kEnglish) + "Blorp.\\par");
    ui.clicks = { { sdbAddReplacement, u"", true }, { sdbEdit }, { sdbClose } };
    messages.script = { { mrOk, false }, { mrYes, false } };
    Check(*doc);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text, "Please specify the word you want added to the dictionary.");
    // Edit without a dictionary: nothing to edit yet.
    EXPECT_TRUE(ui.editorInitial.empty());
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(1033);
    ASSERT_NE(checker, nullptr);
    std::string error;
    ASSERT_GE(checker->AddLexiconFile(folder / "Mine.tlx", 2, error), 0) << error;
    EditUserLexicon(*checker, checker->CurrentUserLexicon(), u"Blorp");
    EXPECT_EQ(Utf16ToUtf8(ui.editorInitial), "Blorp");
    std::string bytes;
    std::error_code ec;
    ASSERT_TRUE(ReadFileBytes(folder / "Mine.tlx", bytes, ec));
    EXPECT_EQ(bytes, "Blorp");
    EXPECT_EQ(checker->CheckWord(u"Blorp", false, nullptr, 1033), srCorrect);
}

} // namespace
} // namespace vel
