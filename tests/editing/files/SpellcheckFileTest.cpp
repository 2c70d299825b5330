// Spelling on real documents the program's way: files read through the load method into documents
// with a window, the engine's own spelling service checking them in the background as the main
// window's timer does, words typed through the typing road, and a suggestion put in place through
// the executor, one undoable step.
#include "document/doc/Doc.h"
#include "document/interfaces/ProofingServices.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/ViewPainter.h"
#include "document/text/SpellState.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/input/TypedInput.h"
#include "editing/selection/Selection.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "platform/graphics/ServiceBitmap.h"
#include "proofing/autocorrect/LangOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/EngineServices.h"
#include "services/settings/ConfigMan.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace vel {
namespace {

class SpellcheckFileTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        auto manager = std::make_unique<TSpellcheckManager>(
            std::vector<std::filesystem::path> { temp.Path() / "Spellcheck", SystemDictionaryFolder() });
        manager->ScanSpellcheckers();
        SetSpellcheckManager(std::move(manager));
        ApplySpellingOptions(0x1F0);
    }
    void TearDown() override
    {
        SetSpellcheckManager(nullptr);
        EngineTest::TearDown();
    }

    std::unique_ptr<TDoc> Load(const std::filesystem::path& file)
    {
        auto doc = test::LoadFixture(file);
        return doc;
    }

    static std::u16string ParText(const TDoc& doc, size_t p)
    {
        std::u16string text;
        for (int32_t i = 0; i < doc.Pars[p]->CharCount; ++i)
            text += doc.Pars[p]->GetChar(i);
        return text;
    }

    static std::vector<std::string> Marked(const TDoc& doc)
    {
        std::vector<std::string> out;
        for (size_t p = 0; p < doc.Pars.size(); ++p) {
            bool extra = false;
            const std::u16string text = ParText(doc, p);
            for (const TMisspelling& m : GetMisspellings(*doc.Pars[p], extra))
                out.push_back(Utf16ToUtf8(text.substr(size_t(m.Start), size_t(m.Length))));
        }
        return out;
    }
};

// The words Hunspell's own command-line checker reports for the same text.
std::set<std::string> HunspellList(const std::filesystem::path& textFile)
{
    std::set<std::string> words;
    const std::string command
        = "hunspell -l -i utf-8 -d /usr/share/hunspell/en_US '" + textFile.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return words;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string w(line);
        while (!w.empty() && (w.back() == '\n' || w.back() == '\r'))
            w.pop_back();
        words.insert(w);
    }
    pclose(pipe);
    return words;
}

TEST_F(SpellcheckFileTest, CorpusMarksEqualHunspellExceptForTheRules)
{
    for (const char* name : { "pandoc/rtf/formatting.rtf", "pandoc/rtf/table_error_codes.rtf",
             "libreoffice/txt/zotero_citations.txt", "libreoffice/txt/mendeley_citations.txt",
             "libreoffice/txt/adjacent_codeblocks.txt" }) {
        SCOPED_TRACE(name);
        auto doc = Load(test::CorpusDir() / name);
        SpellcheckWholeDocument(*doc);
        std::string all;
        for (size_t p = 0; p < doc->Pars.size(); ++p)
            all += Utf16ToUtf8(ParText(*doc, p)) + "\n";
        for (char& c : all)
            if (static_cast<unsigned char>(c) < 32 && c != '\n')
                c = ' ';
        const std::filesystem::path text = temp.Path() / "text.txt";
        std::ofstream(text, std::ios::binary) << all;
        ASSERT_EQ(std::system("hunspell -v > /dev/null 2>&1"), 0)
            << "hunspell (Debian package hunspell) is missing";
        const std::set<std::string> theirs = HunspellList(text);
        const std::vector<std::string> ours = Marked(*doc);
        std::set<std::string> oursSet(ours.begin(), ours.end());
        // The rule named here: web addresses are skipped whole (option 0x10, "ignore web and file
        // addresses"); the command-line checker reports some of them.
        std::set<std::string> onlyTheirs, onlyOurs;
        for (const std::string& w : theirs)
            if (!oursSet.count(w) && w.find("://") == std::string::npos
                && w.find("www.") == std::string::npos)
                onlyTheirs.insert(w);
        for (const std::string& w : oursSet)
            if (!theirs.count(w))
                onlyOurs.insert(w);
        std::string a, b;
        for (const std::string& w : onlyTheirs)
            a += w + " ";
        for (const std::string& w : onlyOurs)
            b += w + " ";
        EXPECT_TRUE(onlyTheirs.empty()) << "marked by hunspell only: " << a;
        EXPECT_TRUE(onlyOurs.empty()) << "marked by us only: " << b;
        EXPECT_EQ(DocSpelling(*doc).State, ours.empty() ? 2 : 4);
    }
}

TEST_F(SpellcheckFileTest, TypedWordIsCheckedWhenTheCaretLeavesItAndReplacedInOneUndoStep)
{
    const std::filesystem::path file = temp.Path() / "heading.rtf";
    std::filesystem::copy_file(test::CorpusDir() / "pandoc/rtf/heading.rtf", file);
    auto doc = Load(file);
    // AutoCorrect would replace the misspelt word as it is typed.
    GetConfigMan().autocorrect.flags &= ~1;
    EngineService<IProofingService>().RestartSpellcheck(*doc);
    SpellcheckWholeDocument(*doc);
    const std::vector<std::string> before = Marked(*doc);
    MoveCaret(*doc, GetParEndPos(*doc, 1), 0);
    const std::u16string original = ParText(*doc, 1);
    for (char16_t c : std::u16string(u" recieve"))
        TypeCharacter(*doc, c);
    // While the caret stands in it the typed word waits.
    EXPECT_TRUE(DocSpelling(*doc).Pending);
    SpellcheckWholeDocument(*doc);
    EXPECT_EQ(Marked(*doc), before);
    TypeCharacter(*doc, u' ');
    SpellcheckWholeDocument(*doc);
    std::vector<std::string> after = Marked(*doc);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_NE(std::find(after.begin(), after.end(), "recieve"), after.end());
    EXPECT_EQ(DocSpelling(*doc).State, 4);

    const int32_t at = int32_t(original.size()) + 1;
    const TMisspeltWordAtCaret word = CheckWordAtPos(*doc, { 1, at + 2, 0, 0 });
    ASSERT_TRUE(word.Misspelt);
    EXPECT_EQ(SpellingMenuName(word), "MSPLTWRD");
    ASSERT_FALSE(word.Suggestions.empty());
    EXPECT_EQ(word.Suggestions.front(), u"receive");
    ReplaceMisspeltWord(*doc, word, word.Suggestions.front());
    EXPECT_NE(ParText(*doc, 1).find(u" receive "), std::u16string::npos);
    Undo(*doc);
    EXPECT_NE(ParText(*doc, 1).find(u" recieve "), std::u16string::npos);
}

TEST_F(SpellcheckFileTest, DoubledWordAndEditedParagraph)
{
    const std::filesystem::path file = temp.Path() / "doubled.rtf";
    std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1033 "
                                             "We saw the the cat.\\par}";
    auto doc = Load(file);
    SpellcheckWholeDocument(*doc);
    EXPECT_EQ(Marked(*doc), std::vector<std::string> { "the the" });
    const TMisspeltWordAtCaret word = CheckWordAtPos(*doc, { 0, 12, 0, 0 });
    EXPECT_TRUE(word.Doubled);
    EXPECT_EQ(SpellingMenuName(word), "DBLDWRD");
    ReplaceMisspeltWord(*doc, word, word.Suggestions.front());
    EXPECT_EQ(ParText(*doc, 0).substr(0, 15), u"We saw the cat.");
    // The edit made the findings about it stale, those away from it hold; checking again finds
    // nothing.
    EXPECT_FALSE(IsSpellCheckCurrent(*doc->Pars[0], 7, 10));
    EXPECT_TRUE(IsSpellCheckCurrent(*doc->Pars[0], 0, 2));
    SpellcheckWholeDocument(*doc);
    EXPECT_TRUE(Marked(*doc).empty());
    EXPECT_EQ(DocSpelling(*doc).State, 2);
}

// A long paragraph whose language changes every few words, in runs that the background check's
// chunks and slices cut at every place: each word is checked in its own run's language, and the
// same words in another run are judged by that run's dictionary.
TEST_F(SpellcheckFileTest, LongParagraphChecksEachWordInItsRunsLanguage)
{
    struct TRun {
        const char* code; // the run's language switch
        const char* text;
        std::vector<std::string> marked; // the words marked in it
    };
    const std::vector<TRun> runs = {
        { "\\lang1033 ", "The house has teh garden and a Haus ", { "teh", "Haus" } },
        { "\\lang1031 ", "Das Haus hat einen Garten und ein house ", { "house" } },
        { "\\lang2057 ", "The colour of the hosue was grey ", { "hosue" } },
        { "\\lang1033 ", "The colour of the sky ", { "colour" } },
        { "\\lang1031 ", "Der Hund und die Katze sind klien ", { "klien" } },
        // A language with no dictionary: nothing is marked.
        { "\\lang1034 ", "Mi casa es sua casa ", {} },
    };
    std::string body;
    std::vector<std::string> expected;
    for (int cycle = 0; cycle < 60; ++cycle) {
        // The cycle starts at another run each time, so that runs begin on every side of a chunk's end.
        for (size_t i = 0; i < runs.size(); ++i) {
            const TRun& run = runs[(i + size_t(cycle)) % runs.size()];
            body += run.code;
            body += run.text;
            expected.insert(expected.end(), run.marked.begin(), run.marked.end());
        }
    }
    const std::filesystem::path file = temp.Path() / "languages.rtf";
    std::ofstream(file, std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard " << body << "\\par}";
    auto doc = Load(file);
    ASSERT_GT(doc->Pars[0]->CharCount, 10000);

    // In the window's small slices, and again in one go.
    EngineService<IProofingService>().RestartSpellcheck(*doc);
    while (SpellcheckBackgroundSlice(*doc, 1)) { }
    EXPECT_EQ(Marked(*doc), expected);
    ResetSpellState(*doc->Pars[0]);
    SpellcheckWholeDocument(*doc);
    EXPECT_EQ(Marked(*doc), expected);
}

// An edit within a checked paragraph keeps the marks away from it (those after it moved by the
// change of length) and leaves only the words about it to be checked again: once they are, the
// marks are those a check of the whole paragraph finds.
TEST_F(SpellcheckFileTest, MarksKeptAcrossAnEditEqualAFullCheck)
{
    struct TEdit {
        const char* name;
        const char* at; // the edit starts at this text's first place in the second sentence
        int32_t skip; // characters into it
        int32_t removed;
        const char* inserted;
    };
    const std::vector<TEdit> edits = {
        { "insert inside a word", "cat", 2, 0, "x" },
        { "insert inside a misspelt word", "teh", 1, 0, "o" },
        { "insert at a word's start", "dog", 0, 0, "the " },
        { "insert at a word's end", "home", 4, 0, "s" },
        { "space splitting a word", "quikly", 3, 0, " " },
        { "delete across two words", "cat and", 1, 5, "" },
        { "delete mending a misspelling", "quikly", 0, 7, "" },
        { "delete making a doubled word", "and the", 3, 4, "" },
        { "replace making a doubled word", "cat", 0, 3, "saw" },
        { "delete undoubling a word", "the the", 3, 4, "" },
        { "paste of several words", "ran", 0, 0, "qzorblex and and more xyzzyq " },
    };
    const std::string sentence = "Wee saw teh cat and the the dog ran quikly home. ";
    std::string body;
    for (int i = 0; i < 3; ++i)
        body += sentence;
    const std::filesystem::path file = temp.Path() / "edits.rtf";
    std::ofstream(file, std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1033 " << body << "\\par}";
    // The marks by place, in order.
    const auto marks = [](const TDoc& doc) {
        std::vector<std::pair<int32_t, int32_t>> out;
        bool extra = false;
        for (const TMisspelling& m : GetMisspellings(*doc.Pars[0], extra))
            out.emplace_back(m.Start, m.Length);
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const TEdit& e : edits) {
        SCOPED_TRACE(e.name);
        auto doc = Load(file);
        SpellcheckWholeDocument(*doc);
        const std::vector<std::string> before = Marked(*doc);
        ASSERT_EQ(std::count(before.begin(), before.end(), "teh"), 3);
        ASSERT_EQ(std::count(before.begin(), before.end(), "quikly"), 3);
        ASSERT_EQ(std::count(before.begin(), before.end(), "the the"), 3);

        const int32_t at = int32_t(body.find(e.at, sentence.size())) + e.skip;
        const int32_t charsBefore = doc->Pars[0]->CharCount;
        TTextPos start { 0, at, 0, 0 }, end { 0, at + e.removed, 0, 0 };
        const std::u16string text = Utf8ToUtf16(e.inserted);
        TMemory content;
        content.Append(text.data(), text.size() * sizeof(char16_t));
        ExecuteCommand<dcReplaceRangeWithText>(*doc, { .Start = &start, .End = &end, .Text = &content });
        ASSERT_EQ(doc->Pars[0]->CharCount, charsBefore - e.removed + int32_t(text.size()));

        // Away from the edit the marks still hold: the first and the last sentence need no check.
        const int32_t length = doc->Pars[0]->CharCount;
        EXPECT_TRUE(IsSpellCheckCurrent(*doc->Pars[0], 0, int32_t(sentence.size()) - 2));
        EXPECT_TRUE(IsSpellCheckCurrent(*doc->Pars[0], length - int32_t(sentence.size()) + 2, length));
        EXPECT_FALSE(IsSpellCheckCurrent(*doc->Pars[0], at, at + 1));

        // The words about the edit checked as the painter checks a line; then the whole paragraph
        // checked afresh.
        EngineService<IProofingService>().CheckDocument(*doc, 2, { { 0, 0, 0, 0 }, { 0, length, 0, 0 } });
        EXPECT_TRUE(IsSpellCheckCurrent(*doc->Pars[0], 0, length));
        const auto kept = marks(*doc);
        ResetSpellState(*doc->Pars[0]);
        SpellcheckWholeDocument(*doc);
        EXPECT_EQ(kept, marks(*doc));
        EXPECT_GE(kept.size(), 8u);
    }

    // A key typed inside a word the typing road's way: the same holds once the caret has left it.
    auto doc = Load(file);
    SpellcheckWholeDocument(*doc);
    const int32_t at = int32_t(body.find("cat", sentence.size())) + 2;
    doc->Caret = { 0, at, 0, 0 };
    SetSelection(*doc, 0, at, 0, at, 0);
    ASSERT_TRUE(TypeCharacter(*doc, u'x'));
    const int32_t length = doc->Pars[0]->CharCount;
    EXPECT_TRUE(IsSpellCheckCurrent(*doc->Pars[0], 0, int32_t(sentence.size()) - 2));
    EXPECT_TRUE(IsSpellCheckCurrent(*doc->Pars[0], length - int32_t(sentence.size()) + 2, length));
    doc->Caret = { 0, 0, 0, 0 };
    SetSelection(*doc, 0, 0, 0, 0, 0);
    SpellcheckCaretMoved(*doc);
    EngineService<IProofingService>().CheckDocument(*doc, 2, { { 0, 0, 0, 0 }, { 0, length, 0, 0 } });
    const auto kept = marks(*doc);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), std::pair<int32_t, int32_t>(at - 2, 4)), 1); // "caxt"
    ResetSpellState(*doc->Pars[0]);
    SpellcheckWholeDocument(*doc);
    EXPECT_EQ(kept, marks(*doc));
}

// A word being typed is left unchecked until it is complete, also by the paint that shows each key
// (which checks the words about the edit): no wave grows under "zorbl" letter by letter, and the
// space after it marks it. AutoCorrect's exchange of a typed "teh" keeps the marks of the paragraph's
// lines above the window, which no paint checks again.
TEST_F(SpellcheckFileTest, AWordBeingTypedIsCheckedOnceComplete)
{
    std::string body;
    for (int i = 0; i < 150; ++i)
        body += "Thay saw teh cat and the dog. ";
    const std::filesystem::path file = temp.Path() / "typing.rtf";
    std::ofstream(file, std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1033 " << body << "We \\par}";
    auto doc = Load(file);
    SpellcheckWholeDocument(*doc);
    // The marks by place, in order.
    const auto sorted = [&] {
        std::vector<std::pair<int32_t, int32_t>> out;
        bool extra = false;
        for (const TMisspelling& m : GetMisspellings(*doc->Pars[0], extra))
            out.emplace_back(m.Start, m.Length);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<std::pair<int32_t, int32_t>> marked = sorted();
    ASSERT_EQ(marked.size(), 300u);
    const int32_t start = doc->Pars[0]->CharCount - 1;
    doc->Caret = { 0, start, 0, 0 };
    SetSelection(*doc, 0, start, 0, start, 0);
    ServiceBitmap()->RecreateDib();
    for (const char16_t c : std::u16string(u"zorbl")) {
        ASSERT_TRUE(TypeCharacter(*doc, c));
        PaintDoc(*doc);
        EXPECT_EQ(sorted(), marked) << "after " << char(c);
    }
    ASSERT_TRUE(TypeCharacter(*doc, u' '));
    PaintDoc(*doc);
    marked.emplace_back(start, 5);
    EXPECT_EQ(sorted(), marked);

    const uint32_t flags = AutocorrectFlags();
    AutocorrectFlags() = 0x1BFF;
    for (const char16_t c : std::u16string(u"teh "))
        ASSERT_TRUE(TypeCharacter(*doc, c));
    AutocorrectFlags() = flags;
    const std::string text = Utf16ToUtf8(ParText(*doc, 0));
    ASSERT_EQ(text.substr(0, text.size() - 1), body + "We zorbl the ");
    EXPECT_TRUE(IsSpellCheckCurrent(*doc->Pars[0], 0, int32_t(body.size())));
    PaintDoc(*doc);
    EXPECT_EQ(sorted(), marked);
    ResetSpellState(*doc->Pars[0]);
    SpellcheckWholeDocument(*doc);
    EXPECT_EQ(sorted(), marked);
}

// Doubled words typed into a document, key by key with a paint after each as the window shows them:
// each pair gets its mark once its second word is complete, though the check of a typed word starts
// at that word; the same text read from a file is marked alike.
TEST_F(SpellcheckFileTest, TypedDoubledWordsAreMarkedAsReadOnes)
{
    const std::string sentence = "We saw the the cat and and the dog. ";
    const std::filesystem::path empty = temp.Path() / "empty.rtf";
    std::ofstream(empty, std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1033 \\par}";
    auto doc = Load(empty);
    EngineService<IProofingService>().RestartSpellcheck(*doc);
    SpellcheckWholeDocument(*doc);
    ServiceBitmap()->RecreateDib();
    const uint32_t flags = AutocorrectFlags();
    AutocorrectFlags() = 0;
    for (const char c : sentence) {
        ASSERT_TRUE(TypeCharacter(*doc, char16_t(c)));
        PaintDoc(*doc);
    }
    AutocorrectFlags() = flags;
    ASSERT_EQ(Utf16ToUtf8(ParText(*doc, 0)).substr(0, sentence.size()), sentence);
    SpellcheckWholeDocument(*doc);
    const std::vector<std::string> pairs { "the the", "and and" };
    EXPECT_EQ(Marked(*doc), pairs);
    EXPECT_EQ(DocSpelling(*doc).State, 4);

    const std::filesystem::path file = temp.Path() / "doubled.rtf";
    std::ofstream(file, std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1033 " << sentence << "\\par}";
    auto read = Load(file);
    SpellcheckWholeDocument(*read);
    EXPECT_EQ(Marked(*read), pairs);
}

// Optional hyphens ("\\-" in RTF, as manual hyphenation writes them) stand inside their words: a word
// broken by them is checked whole, and a misspelt one is marked whole; the spelling menu's word is
// the whole word too, without its optional hyphens.
TEST_F(SpellcheckFileTest, OptionalHyphensStayInsideTheirWords)
{
    const std::filesystem::path file = temp.Path() / "optional.rtf";
    std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1033 "
                                             "The work in\\-volved a com\\-mit\\-tee and a teh\\-ory.\\par}";
    auto doc = Load(file);
    const std::u16string text = ParText(*doc, 0);
    ASSERT_NE(text.find(u"in\x0Fvolved"), std::u16string::npos) << "the reader lost the optional hyphen";
    SpellcheckWholeDocument(*doc);
    EXPECT_EQ(Marked(*doc),
        std::vector<std::string> { "teh\x0F"
                                   "ory" });
    const int32_t volved = int32_t(text.find(u"volved")) + 2;
    const TMisspeltWordAtCaret word = CheckWordAtPos(*doc, { 0, volved, 0, 0 });
    EXPECT_FALSE(word.Misspelt);
    EXPECT_EQ(Utf16ToUtf8(word.Text), "involved");
    // The misspelt one is offered for the dictionary and the dialog as the lexicons know words.
    const TMisspeltWordAtCaret wrong = CheckWordAtPos(*doc, { 0, int32_t(text.find(u"ory")), 0, 0 });
    EXPECT_TRUE(wrong.Misspelt);
    EXPECT_EQ(Utf16ToUtf8(wrong.Text), "tehory");
    EXPECT_EQ(wrong.Word.Length, 7);
}

// Loading the dictionaries costs more than a page: the first paint of a document just opened leaves
// its lines unchecked, and the background check, when it starts, loads them and marks the words.
TEST_F(SpellcheckFileTest, FirstPaintLeavesTheDictionariesToTheBackgroundCheck)
{
    const std::filesystem::path file = temp.Path() / "typo.rtf";
    std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1033 "
                                             "We saw teh cat.\\par}";
    auto doc = Load(file);
    ServiceBitmap()->RecreateDib();
    PaintDoc(*doc);
    EXPECT_FALSE(SpellcheckManager().AnyLexiconsLoaded());
    EXPECT_FALSE(IsSpellCheckCurrent(*doc->Pars[0], 0, 1));

    EngineService<IProofingService>().RestartSpellcheck(*doc);
    while (SpellcheckBackgroundSlice(*doc)) { }
    EXPECT_TRUE(SpellcheckManager().AnyLexiconsLoaded());
    EXPECT_EQ(Marked(*doc), std::vector<std::string> { "teh" });

    // From then on the painter checks the lines it draws.
    ResetSpellState(*doc->Pars[0]);
    EXPECT_FALSE(IsSpellCheckCurrent(*doc->Pars[0], 0, doc->Pars[0]->CharCount));
    PaintDoc(*doc);
    EXPECT_TRUE(IsSpellCheckCurrent(*doc->Pars[0], 0, doc->Pars[0]->CharCount));
}

} // namespace
} // namespace vel
