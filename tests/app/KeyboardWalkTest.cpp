// A walk of the keys a writer uses, in the program's own document window (offscreen): random key
// sequences from a fixed seed, sent to the view as key events, beside a plain model of the text, the
// caret and the selection that knows the sound result of each key. After every key the document's
// text, its selection and its caret must be the model's; on a mismatch the test names the seed and the
// shortest key sequence (found by dropping keys and replaying on a fresh document) that shows it. At
// the end of every walk Undo, pressed until nothing is left, brings the paragraphs back byte for byte.
//
// The model asks the layout only where the answer is the layout's: the lines of a paragraph and the
// x of each caret offset on them (Home, End, Up, Down). AutoCorrect, word completion and smart cut and
// paste are switched off: they rewrite text by rules of their own, which their own tests walk.
//
// A longer walk by hand: test_gui --gtest_filter='KeyboardWalkTest.*' --steps 5000 --seed 7
#include "app/DocWindowFixture.h"
#include "document/model/CompoundFragment.h"
#include "editing/undo/UndoStack.h"
#include "proofing/autocorrect/LangOptions.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "shell/ShellManagers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <sstream>

namespace vel {
namespace {

constexpr int32_t kNoColumn = INT32_MIN;
constexpr char16_t kParMark = u'\r';

enum TKey : uint8_t {
    kChar,
    kReturn,
    kBackspace,
    kDelete,
    kTab,
    kLeft,
    kRight,
    kUp,
    kDown,
    kHome,
    kEnd,
    kPageUp,
    kPageDown,
    kUndo,
    kRedo,
    kCopy,
    kCut,
    kPaste,
    kSelectAll,
};

struct TStep {
    TKey key = kChar;
    bool ctrl = false;
    bool shift = false;
    char ch = 0;
};

std::string Name(const TStep& step)
{
    static const char* const names[] = { "", "Return", "Backspace", "Delete", "Tab", "Left", "Right", "Up",
        "Down", "Home", "End", "PgUp", "PgDn", "Ctrl+Z", "Ctrl+Y", "Ctrl+C", "Ctrl+X", "Ctrl+V", "Ctrl+A" };
    if (step.key == kChar)
        return step.ch == ' ' ? "Space" : std::string(1, step.ch);
    return std::string(step.ctrl && step.key < kUndo ? "Ctrl+" : "") + (step.shift ? "Shift+" : "")
        + names[step.key];
}

std::string Names(const std::vector<TStep>& steps)
{
    std::string out;
    for (const TStep& step : steps)
        out += (out.empty() ? "" : " ") + Name(step);
    return out;
}

// The steps of a sequence written as Names writes it ("Ctrl+End Return Shift+Down Ctrl+V a").
std::vector<TStep> Steps(const std::string& names)
{
    static const char* const keys[] = { "", "Return", "Backspace", "Delete", "Tab", "Left", "Right", "Up",
        "Down", "Home", "End", "PgUp", "PgDn", "Z", "Y", "C", "X", "V", "A" };
    std::vector<TStep> steps;
    std::istringstream in(names);
    for (std::string name; in >> name;) {
        TStep step;
        for (const auto& [prefix, flag] : { std::pair { "Ctrl+", &step.ctrl }, { "Shift+", &step.shift } })
            if (name.rfind(prefix, 0) == 0) {
                *flag = true;
                name.erase(0, std::strlen(prefix));
            }
        if (name == "Space")
            name = " ";
        const auto* key = std::find_if(std::begin(keys) + 1, std::end(keys),
            [&](const char* k) { return name == k && (step.ctrl || std::strlen(k) > 1); });
        if (key == std::end(keys)) {
            step.ch = name[0];
        } else {
            step.key = TKey(key - std::begin(keys));
            if (step.key >= kUndo)
                step.ctrl = false;
        }
        steps.push_back(step);
    }
    return steps;
}

// What a walk needs to know of the layout: the caret offsets of each line of a paragraph and their x.
struct TLineGeometry {
    int32_t first = 0;
    std::vector<int32_t> x; // of the offsets first, first + 1, ...
    int32_t xAfterMark = 0; // on a paragraph's last line: the x after its mark
    int32_t Last() const { return first + int32_t(x.size()) - 1; }
};
using TLayoutOf = std::function<std::vector<TLineGeometry>(int32_t par)>;

// The text as one string, paragraphs separated by kParMark (the last paragraph's mark left out);
// the caret and the anchor are indices into it.
struct TModelState {
    std::u16string text;
    int32_t caret = 0, anchor = 0;
    // The program's selection when its caret stands at neither end (anchor -1 then).
    int32_t from = 0, to = 0;
    // The caret's line when a key put it on one (Undo and Redo give it back); not compared.
    int32_t line = -1;
    // Only the selection counts, not where the caret stands in it.
    bool freeCaret = false;
    std::pair<int32_t, int32_t> Range() const
    {
        if (anchor < 0)
            return { from, to };
        return { std::min(caret, anchor), std::max(caret, anchor) };
    }
    bool operator==(const TModelState& o) const
    {
        return text == o.text && Range() == o.Range() && (freeCaret || o.freeCaret || caret == o.caret);
    }
};

std::string Shown(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c == kParMark ? std::string("¶") : c == u'\t' ? std::string("→") : std::string(1, char(c));
    return out;
}

std::string Shown(const TModelState& s)
{
    const auto [from, to] = s.Range();
    std::ostringstream out;
    out << "text \"" << Shown(s.text) << "\", caret "
        << (s.freeCaret ? std::string("anywhere") : std::to_string(s.caret));
    if (from != to)
        out << ", selected [" << from << "," << to << ") \""
            << Shown(
                   s.text.substr(size_t(std::min<int32_t>(from, int32_t(s.text.size()))), size_t(to - from)))
            << "\"";
    return out.str();
}

class TKeyModel {
public:
    explicit TKeyModel(std::u16string text) { s_.text = std::move(text); }

    const TModelState& State() const { return s_; }
    const std::u16string& Clip() const { return clip_; }

    // Applies a key that edits, moves or copies; Undo and Redo are matched against the program's
    // result by the walk (which operations one Undo takes together is the program's grouping).
    void Apply(const TStep& step, const TLayoutOf& layout)
    {
        prior_ = s_;
        prior_.line = line_;
        s_.freeCaret = false;
        // Up, Down, PgUp and PgDn keep the caret's column for the next of them; a character or another
        // move drops it. The keys that run commands (Return, Backspace, Delete, Tab, Ctrl with a letter)
        // are the hot keys' and leave it.
        const bool vertical = (step.key == kUp || step.key == kDown) && !step.ctrl;
        const bool hotKey = (step.key >= kReturn && step.key <= kTab) || step.key >= kUndo;
        if (!vertical && !hotKey && step.key != kPageUp && step.key != kPageDown)
            column_ = kNoColumn;
        switch (step.key) {
        case kChar:
            Insert(std::u16string(1, char16_t(step.ch)), true);
            return;
        case kReturn:
            Insert(std::u16string(1, kParMark), false);
            return;
        case kTab:
            Insert(u"\t", false);
            return;
        case kBackspace:
        case kDelete:
            if (HasSelection()) {
                // The last paragraph's mark alone stays, and stays selected.
                if (Start() < int32_t(s_.text.size()))
                    Replace(u"", false);
            } else if (step.key == kBackspace && s_.caret > 0)
                Edit(s_.caret - 1, s_.caret, u"", true);
            else if (step.key == kDelete && s_.caret < int32_t(s_.text.size()))
                Edit(s_.caret, s_.caret + 1, u"", true);
            return;
        case kCopy:
        case kCut:
            // The last paragraph's mark stays behind on a cut, and is not copied either: Select All,
            // Cut, Paste gives the document back as it was. That mark alone copies nothing, and the
            // clipboard keeps what it held.
            if (!HasSelection() || Start() >= int32_t(s_.text.size()))
                return;
            clip_
                = s_.text.substr(size_t(Start()), size_t(std::min(End(), int32_t(s_.text.size())) - Start()));
            if (step.key == kCut)
                Replace(u"", false);
            return;
        case kPaste:
            if (!clip_.empty())
                Insert(clip_, false);
            return;
        case kSelectAll:
            // The whole text and the last paragraph's mark; a key that extends it starts at its end.
            s_.anchor = 0;
            s_.caret = int32_t(s_.text.size()) + 1;
            line_ = -1;
            return;
        default:
            Move(step, layout);
        }
    }

    // Undo and Redo: the operations done and not undone, with the state before and after each.
    struct TOperation {
        TModelState before, after;
        bool typing = false; // typed characters and deletions by key, which Undo may take together
    };
    std::vector<TOperation>& Operations() { return ops_; }
    size_t& Done() { return done_; }
    void Restore(const TModelState& state)
    {
        s_ = state;
        line_ = state.line;
    }

private:
    bool HasSelection() const { return s_.caret != s_.anchor; }
    int32_t Start() const { return std::min(s_.caret, s_.anchor); }
    int32_t End() const { return std::max(s_.caret, s_.anchor); }
    int32_t ParStart(int32_t at) const
    {
        const size_t mark = at > 0 ? s_.text.rfind(kParMark, size_t(at - 1)) : std::u16string::npos;
        return mark == std::u16string::npos ? 0 : int32_t(mark) + 1;
    }
    int32_t ParEnd(int32_t at) const
    {
        const size_t mark = s_.text.find(kParMark, size_t(at));
        return mark == std::u16string::npos ? int32_t(s_.text.size()) : int32_t(mark);
    }
    int32_t ParIndex(int32_t at) const
    {
        return int32_t(std::count(s_.text.begin(), s_.text.begin() + at, kParMark));
    }
    int32_t ParCount() const { return ParIndex(int32_t(s_.text.size())) + 1; }
    int32_t StartOfPar(int32_t par) const
    {
        int32_t at = 0;
        for (int32_t p = 0; p < par; ++p)
            at = ParEnd(at) + 1;
        return at;
    }

    void Edit(int32_t from, int32_t to, const std::u16string& with, bool typing)
    {
        TOperation op;
        op.before = prior_;
        s_.text.replace(size_t(from), size_t(to - from), with);
        s_.caret = s_.anchor = from + int32_t(with.size());
        line_ = s_.line = -1;
        op.after = s_;
        op.typing = typing;
        ops_.resize(done_);
        ops_.push_back(op);
        ++done_;
    }
    void Replace(const std::u16string& with, bool typing) { Edit(Start(), End(), with, typing); }
    void Insert(const std::u16string& with, bool typing) { Replace(with, typing); }

    static bool Blank(char16_t c) { return c == u' '; }
    // Tabs and punctuation are words of their own for Ctrl+Left and Ctrl+Right.
    static bool Punct(char16_t c) { return c == u'\t' || c == u',' || c == u'.'; }
    static bool Word(char16_t c) { return !Blank(c) && !Punct(c) && c != kParMark; }

    // Ctrl+Right: past the word (a run of letters, or of punctuation) and the blanks after it; at a
    // paragraph's end into the next paragraph.
    int32_t NextWordStart(int32_t at) const
    {
        const int32_t end = ParEnd(at);
        if (at >= end)
            return at < int32_t(s_.text.size()) ? at + 1 : at;
        const std::u16string& t = s_.text;
        if (Word(t[size_t(at)]))
            while (at < end && Word(t[size_t(at)]))
                ++at;
        else
            while (at < end && Punct(t[size_t(at)]))
                ++at;
        while (at < end && Blank(t[size_t(at)]))
            ++at;
        return at;
    }
    // Ctrl+Left: to the start of the word before (or the one the caret is in); at a paragraph's start
    // to the end of the paragraph before.
    int32_t PrevWordStart(int32_t at) const
    {
        const int32_t start = ParStart(at);
        if (at == start)
            return at > 0 ? at - 1 : at;
        const std::u16string& t = s_.text;
        int32_t i = at - 1;
        while (i > start && Blank(t[size_t(i)]))
            --i;
        if (Word(t[size_t(i)]))
            while (i > start && Word(t[size_t(i - 1)]))
                --i;
        else if (Punct(t[size_t(i)]))
            while (i > start && Punct(t[size_t(i - 1)]))
                --i;
        return i;
    }

    // The caret's line in its paragraph: the one a vertical move or Home or End put it on, else the
    // line holding its offset (the upper one where a soft wrap ends a line and starts the next).
    int32_t LineOfCaret(const std::vector<TLineGeometry>& lines, int32_t offset) const
    {
        if (line_ >= 0 && line_ < int32_t(lines.size()) && offset >= lines[size_t(line_)].first
            && offset <= lines[size_t(line_)].Last())
            return line_;
        for (size_t i = 0; i < lines.size(); ++i)
            if (offset <= lines[i].Last())
                return int32_t(i);
        return int32_t(lines.size()) - 1;
    }

    void Move(const TStep& step, const TLayoutOf& layout)
    {
        const bool collapse = HasSelection() && !step.shift;
        if (collapse) {
            const bool backward
                = step.key == kLeft || step.key == kUp || step.key == kHome || step.key == kPageUp;
            // Collapsed, the caret stands before the last paragraph's mark at most.
            s_.caret = backward ? Start() : std::min(End(), int32_t(s_.text.size()));
            line_ = -1;
            if (step.key == kLeft || step.key == kRight) {
                s_.caret = s_.anchor = std::min(s_.caret, int32_t(s_.text.size()));
                return;
            }
        }
        const int32_t n = int32_t(s_.text.size());
        // Past the last paragraph's mark (Select All) Right stays, Left and Ctrl+Left step back before
        // the mark (a word of its own), Up, Down, PgUp and PgDn take the column after the mark; every
        // other key starts before the mark.
        if (s_.caret > n && column_ == kNoColumn
            && (step.key == kUp || step.key == kDown || step.key == kPageUp || step.key == kPageDown)
            && !step.ctrl)
            column_ = layout(ParCount() - 1).back().xAfterMark;
        // Past the mark the caret is in the last paragraph, not at its start: Ctrl+Up goes to its start.
        const bool pastMark = s_.caret > n;
        if (s_.caret > n && !(step.key == kRight && !step.ctrl)) {
            if (step.key == kLeft) {
                s_.caret = n;
                if (!step.shift)
                    s_.anchor = n;
                return;
            }
            s_.caret = n;
            if (!step.shift && step.key != kLeft)
                s_.anchor = n;
        }
        int32_t to = s_.caret;
        int32_t line = -1;
        const int32_t par = ParIndex(s_.caret), parStart = ParStart(s_.caret);
        switch (step.key) {
        case kLeft:
            to = step.ctrl ? PrevWordStart(to) : std::max(0, to - 1);
            // Left keeps the caret on its line: where a soft wrap ends a line and starts the next,
            // the caret coming from the lower line stays at its start.
            if (!step.ctrl && to >= parStart && to < s_.caret) {
                const std::vector<TLineGeometry> lines = layout(par);
                line = 0;
                while (line + 1 < int32_t(lines.size()) && lines[size_t(line + 1)].first <= to - parStart)
                    ++line;
            }
            break;
        case kRight:
            to = step.ctrl ? NextWordStart(to) : to > n ? to : std::min(n, to + 1);
            break;
        case kHome:
        case kEnd: {
            if (step.ctrl) {
                to = step.key == kHome ? 0 : n;
                break;
            }
            const std::vector<TLineGeometry> lines = layout(par);
            line = LineOfCaret(lines, s_.caret - parStart);
            const TLineGeometry& g = lines[size_t(line)];
            to = parStart + (step.key == kHome ? g.first : g.Last());
            break;
        }
        case kUp:
        case kDown: {
            if (step.ctrl) {
                if (step.key == kUp)
                    to = to > parStart || pastMark ? parStart : ParStart(std::max(0, parStart - 1));
                else
                    to = par + 1 < ParCount() ? ParEnd(to) + 1 : ParEnd(to);
                break;
            }
            const int dir = step.key == kUp ? -1 : 1;
            const std::vector<TLineGeometry> lines = layout(par);
            const int32_t from = LineOfCaret(lines, s_.caret - parStart);
            if (column_ == kNoColumn)
                column_ = lines[size_t(from)].x[size_t(s_.caret - parStart - lines[size_t(from)].first)];
            int32_t targetPar = par, targetLine = from + dir;
            std::vector<TLineGeometry> target = lines;
            if (targetLine < 0 || targetLine >= int32_t(lines.size())) {
                targetPar = par + dir;
                if (targetPar < 0 || targetPar >= ParCount()) {
                    to = dir < 0 ? 0 : n;
                    break;
                }
                target = layout(targetPar);
                targetLine = dir < 0 ? int32_t(target.size()) - 1 : 0;
            }
            // The offset whose x is nearest the column; of two as near, the later one.
            const TLineGeometry& g = target[size_t(targetLine)];
            size_t best = 0;
            for (size_t i = 1; i < g.x.size(); ++i)
                if (std::abs(g.x[i] - column_) <= std::abs(g.x[best] - column_))
                    best = i;
            to = StartOfPar(targetPar) + g.first + int32_t(best);
            line = targetLine;
            break;
        }
        case kPageUp:
        case kPageDown: {
            // The document fits the window: PgUp and PgDn go to its start and its end. They keep
            // the column of the caret for the vertical moves after them.
            if (column_ == kNoColumn) {
                const std::vector<TLineGeometry> lines = layout(par);
                const TLineGeometry& g = lines[size_t(LineOfCaret(lines, s_.caret - parStart))];
                column_ = g.x[size_t(s_.caret - parStart - g.first)];
            }
            to = step.key == kPageUp ? 0 : n;
            break;
        }
        default:
            break;
        }
        s_.caret = to;
        line_ = line;
        if (!step.shift)
            s_.anchor = to;
    }

    TModelState s_, prior_;
    std::u16string clip_;
    int32_t column_ = kNoColumn; // the x that Up and Down keep
    int32_t line_ = -1; // the caret's line when a key put it on one
    std::vector<TOperation> ops_;
    size_t done_ = 0;
};

std::vector<TStep> RandomSteps(uint32_t seed, int count)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    static const char letters[] = "abcde  ";
    std::vector<TStep> steps;
    while (int(steps.size()) < count) {
        TStep step;
        const int kind = pick(100);
        if (kind < 28) {
            step.key = kChar;
            step.ch = letters[pick(int(sizeof letters) - 1)];
        } else if (kind < 74) {
            static const TKey moves[] = { kLeft, kRight, kUp, kDown, kHome, kEnd, kPageUp, kPageDown };
            step.key = moves[pick(8)];
            step.ctrl = step.key != kPageUp && step.key != kPageDown && pick(3) == 0;
            step.shift = pick(2) == 0;
        } else if (kind < 86) {
            static const TKey edits[] = { kReturn, kBackspace, kDelete, kTab };
            step.key = edits[pick(4)];
        } else {
            static const TKey others[] = { kUndo, kRedo, kCopy, kCut, kPaste, kSelectAll };
            step.key = others[pick(6)];
        }
        steps.push_back(step);
    }
    return steps;
}

// --steps N and --seed S on the test program's command line.
int Argument(const char* name, int fallback)
{
    const std::vector<std::string> args = testing::internal::GetArgvs();
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name)
            return std::stoi(args[i + 1]);
    return fallback;
}

// Short paragraphs of one line each in a fixed-pitch font, one of them empty.
constexpr const char* kShortParagraphs = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Courier New;}}
\pard\plain\f0\fs20 one two\par
\pard\plain\f0\fs20 three\par
\pard\plain\f0\fs20\par
\pard\plain\f0\fs20 four five six\par
\pard\plain\f0\fs20 x\par
})";

// Paragraphs that wrap over several lines, words of different lengths in a proportional font.
constexpr const char* kWrappedLines = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}
\pard\plain\f0\fs28 short\par
\pard\plain\f0\fs28 a long paragraph of words that wrap over the width of the page at the places the layout chooses, then go on to a second and a third line where more of the same words follow until the text ends here\par
\pard\plain\f0\fs28 mid\par
\pard\plain\f0\fs28 and one more paragraph long enough to wrap once at least onto its next line of text in this window\par
})";

class KeyboardWalkTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        // The program's clipboard manager, as its start-up makes it.
        clipboardOwner_ = shell->CreateClipboardManager();
        AutocorrectFlags() &= ~afAsYouType;
        GetConfigMan().Edit().flags &= ~(kEfRazedAridOn | 0x20 /* smart cut and paste */);
    }

    // The document's text in the model's form, and a position of the document as an index into it.
    std::u16string DocText() const
    {
        std::u16string text;
        for (int32_t p = 0; p < doc->ParCount(); ++p) {
            const TPar* par = doc->ParAt(p);
            TParText chars(*par);
            if (p > 0)
                text += kParMark;
            text.append(chars.Data(), size_t(std::max(0, par->CharCount - 1)));
        }
        return text;
    }
    int32_t Index(const TTextPos& pos) const
    {
        int32_t at = 0;
        for (int32_t p = 0; p < pos.Par; ++p)
            at += doc->ParAt(p)->CharCount;
        return at + pos.Offset;
    }
    // The program's state; nothing when its selection has more than one range.
    std::optional<TModelState> DocState() const
    {
        TModelState state;
        state.text = DocText();
        state.caret = state.anchor = Index(doc->Caret);
        const auto empty = [&](const TTextRange& r) { return Index(r.Start) == Index(r.End); };
        if (doc->Selection && !(doc->Selection->Count() == 1 && empty(doc->Selection->GetRange(0)))) {
            if (doc->Selection->Count() != 1)
                return std::nullopt;
            const int32_t from = Index(doc->Selection->GetRange(0).Start),
                          to = Index(doc->Selection->GetRange(0).End);
            state.anchor = state.caret == to ? from : to;
            if (state.caret != from && state.caret != to) {
                state.anchor = -1; // the caret at neither end
                state.from = from;
                state.to = to;
            }
        }
        return state;
    }
    std::vector<TLineGeometry> Layout(int32_t p)
    {
        TTextPos pos { p, 0, 0, 0 };
        LocatePos(*doc, pos);
        std::vector<TLineGeometry> lines;
        TPar* par = doc->ParAt(p);
        for (TLine* line : par->Lines) {
            TLineGeometry g;
            g.first = line->FirstChar;
            int32_t last = line->EndChar();
            if (last >= par->CharCount)
                last = par->CharCount - 1; // before the paragraph's end
            for (int32_t o = g.first; o <= last; ++o)
                g.x.push_back(LineDocX(*doc, *line, o));
            g.xAfterMark = LineDocX(*doc, *line, par->CharCount);
            lines.push_back(g);
        }
        return lines;
    }
    std::vector<std::string> Snapshot() const
    {
        std::vector<std::string> pars;
        for (int32_t p = 0; p < doc->ParCount(); ++p) {
            const TPar* par = doc->ParAt(p);
            std::string bytes(reinterpret_cast<const char*>(par->Content.Data()), par->Content.Size());
            bytes.append(reinterpret_cast<const char*>(&par->Format), sizeof par->Format);
            pars.push_back(bytes);
        }
        return pars;
    }

    void Press(const TStep& step)
    {
        static const Qt::Key keys[]
            = { Qt::Key_unknown, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab, Qt::Key_Left,
                  Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
                  Qt::Key_PageDown, Qt::Key_Z, Qt::Key_Y, Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_A };
        if (step.key == kChar) {
            QTest::keyClick(&form->View(), step.ch);
        } else {
            Qt::KeyboardModifiers mods;
            if (step.ctrl || step.key >= kUndo)
                mods |= Qt::ControlModifier;
            if (step.shift)
                mods |= Qt::ShiftModifier;
            QTest::keyClick(&form->View(), keys[step.key], mods);
        }
        Settle();
    }

    // Runs the keys on a fresh document of the text; the first mismatch, or nothing.
    std::optional<std::string> Walk(
        const std::string& rtf, const std::vector<TStep>& steps, size_t* failedAt = nullptr)
    {
        if (doc)
            dispatcher->CloseDoc(doc, true);
        doc = nullptr;
        OpenText("walk" + std::to_string(++opened_) + ".rtf", rtf);
        if (!doc)
            return "the document did not open";
        GetCommandManager()->Execute(cmDraftView);
        Settle();
        QGuiApplication::clipboard()->clear();
        const std::vector<std::string> original = Snapshot();
        TKeyModel model(DocText());
        const TLayoutOf layout = [this](int32_t p) { return Layout(p); };
        for (size_t i = 0; i < steps.size(); ++i) {
            const TStep& step = steps[i];
            if (step.key != kUndo && step.key != kRedo)
                model.Apply(step, layout);
            Press(step);
            const std::optional<TModelState> got = DocState();
            if (!got)
                return "after " + Name(step) + ": several ranges selected";
            if (step.key == kUndo || step.key == kRedo) {
                // One Undo may take a run of typing together: the result is the state before one of
                // the last operations (after one of the next ones for Redo), the first always allowed.
                auto& ops = model.Operations();
                size_t& done = model.Done();

                std::optional<size_t> match;
                if (step.key == kUndo) {
                    for (size_t j = done; j-- > 0;) {
                        if (ops[j].before == *got) {
                            match = j;
                            break;
                        }
                        if (!ops[j].typing || (j > 0 && !ops[j - 1].typing))
                            break;
                    }
                    if (match) {
                        done = *match;
                        model.Restore(ops[*match].before);
                    } else if (done > 0) {
                        if (failedAt)
                            *failedAt = i;
                        return "after Ctrl+Z (key " + std::to_string(i + 1) + ")\n  program: " + Shown(*got)
                            + "\n  model, before the last operation: " + Shown(ops[done - 1].before);
                    }
                } else {
                    for (size_t k = done; k < ops.size(); ++k) {
                        if (ops[k].after == *got) {
                            match = k;
                            break;
                        }
                        if (!ops[k].typing || (k + 1 < ops.size() && !ops[k + 1].typing))
                            break;
                    }
                    if (match) {
                        done = *match + 1;
                        model.Restore(ops[*match].after);
                    } else if (done < ops.size()) {
                        if (failedAt)
                            *failedAt = i;
                        return "after Ctrl+Y (key " + std::to_string(i + 1) + ")\n  program: " + Shown(*got)
                            + "\n  model, after the next operation: " + Shown(ops[done].after);
                    }
                }
            }
            const TModelState& want = model.State();
            if (*got != want) {
                if (failedAt)
                    *failedAt = i;
                return "after " + Name(step) + " (key " + std::to_string(i + 1)
                    + ")\n  program: " + Shown(*got) + "\n  model:   " + Shown(want);
            }
            if (step.key == kCopy || step.key == kCut) {
                std::u16string clip = QGuiApplication::clipboard()->text().toStdU16String();
                std::u16string normal;
                for (size_t c = 0; c < clip.size(); ++c)
                    if (clip[c] == u'\n' && !(c > 0 && clip[c - 1] == u'\r'))
                        normal += kParMark;
                    else if (clip[c] != u'\n')
                        normal += clip[c];
                if (!model.Clip().empty() && normal != model.Clip()) {
                    if (failedAt)
                        *failedAt = i;
                    return "after " + Name(step) + ": the clipboard holds \"" + Shown(normal) + "\", not \""
                        + Shown(model.Clip()) + "\"";
                }
            }
        }
        // Undo until nothing is left: the paragraphs are back byte for byte.
        for (int guard = 0; CanUndo(*doc) && guard < 10000; ++guard)
            Press({ kUndo });
        if (Snapshot() != original) {
            if (failedAt)
                *failedAt = steps.size();
            return "after undoing everything the paragraphs differ from the opened document's: \""
                + Shown(DocText()) + "\"";
        }
        return std::nullopt;
    }

    // Walks `count` keys from the seed; on a mismatch, fails with the shortest sequence found.
    void WalkFromSeed(const std::string& rtf, uint32_t seed, int count)
    {
        std::vector<TStep> steps = RandomSteps(seed, count);
        size_t failedAt = 0;
        const std::optional<std::string> first = Walk(rtf, steps, &failedAt);
        if (!first)
            return;
        // Shrink: the keys up to the mismatch, then drop keys (chunks, then single keys) while the
        // walk still fails.
        steps.resize(std::min(steps.size(), failedAt + 1));
        std::string message = *first;
        for (size_t chunk = std::max<size_t>(1, steps.size() / 2); chunk >= 1; chunk /= 2) {
            for (size_t at = 0; at < steps.size();) {
                std::vector<TStep> fewer = steps;
                fewer.erase(
                    fewer.begin() + long(at), fewer.begin() + long(std::min(steps.size(), at + chunk)));
                size_t fewerAt = 0;
                if (const std::optional<std::string> still = Walk(rtf, fewer, &fewerAt)) {
                    fewer.resize(std::min(fewer.size(), fewerAt + 1));
                    steps = fewer;
                    message = *still;
                } else
                    at += chunk;
            }
            if (chunk == 1)
                break;
        }
        ADD_FAILURE() << "seed " << seed << ", " << count << " keys: the shortest sequence that shows it ("
                      << steps.size() << " keys):\n  " << Names(steps) << "\n"
                      << message;
    }

    void TearDown() override
    {
        clipboardOwner_.reset();
        DocWindowTest::TearDown();
    }

    std::unique_ptr<IClipboardManager> clipboardOwner_;
    int opened_ = 0;
};

// A few hundred keys in CI; `--steps` and `--seed` walk further by hand.
TEST_F(KeyboardWalkTest, ShortParagraphs)
{
    const int steps = Argument("--steps", 240);
    const uint32_t seed = uint32_t(Argument("--seed", 11610));
    // Walks of 60 keys, each on a fresh document ending with Undo of everything.
    for (int walk = 0; walk * 60 < steps && !HasFailure(); ++walk)
        WalkFromSeed(kShortParagraphs, seed + uint32_t(walk), std::min(60, steps - walk * 60));
}

TEST_F(KeyboardWalkTest, WrappedLines)
{
    const int steps = Argument("--steps", 120);
    const uint32_t seed = uint32_t(Argument("--seed", 11620));
    for (int walk = 0; walk * 60 < steps && !HasFailure(); ++walk)
        WalkFromSeed(kWrappedLines, seed + uint32_t(walk), std::min(60, steps - walk * 60));
}

// The shortest sequences the walks found, each a fault once: walked on both documents.
TEST_F(KeyboardWalkTest, SequencesTheWalksFound)
{
    const char* const sequences[] = {
        "Shift+Down Shift+Down",
        "Shift+Down End",
        "Ctrl+A Shift+Left",
        "End Shift+PgUp e Ctrl+Z Ctrl+Shift+Home",
        "Ctrl+Shift+Down Ctrl+C",
        "Shift+Down Ctrl+X",
        // A lone paragraph mark cut and pasted back, at the document's end and inside it.
        "Ctrl+End Return Left Shift+Down Ctrl+X Ctrl+V",
        "End Shift+Right Ctrl+C Down Ctrl+V Ctrl+V",
        // What the model once had wrong: the caret past the last mark of Select All is in the last
        // paragraph; Left to a soft wrap keeps the caret at the start of the lower line.
        "Ctrl+A Return Ctrl+A Ctrl+Shift+Up",
        "Down c Down Tab b Left Shift+Home",
        "Down Down Ctrl+Shift+Down Ctrl+C Ctrl+A e Ctrl+V Shift+PgUp Left Ctrl+Right Ctrl+Right",
        "Ctrl+A Shift+Home c Ctrl+Z Shift+Home",
        // Shift+Down back to an anchor after a paragraph's mark (a selection Undo gave back) left the
        // caret before the mark.
        "Return Shift+Up Delete Ctrl+Z Shift+Down",
        // A copy ending with an empty paragraph's mark dropped that mark.
        "Ctrl+Shift+End Return Ctrl+Home Ctrl+End Return Ctrl+Shift+Home Ctrl+X Ctrl+V Ctrl+V",
        // The last mark alone copies nothing: the clipboard keeps the text cut before.
        "Ctrl+A Ctrl+X Ctrl+A Ctrl+X Ctrl+V",
    };
    for (const char* sequence : sequences)
        for (const char* rtf : { kShortParagraphs, kWrappedLines })
            if (const std::optional<std::string> mismatch = Walk(rtf, Steps(sequence)))
                ADD_FAILURE() << sequence << (rtf == kWrappedLines ? " (wrapped lines)" : "") << "\n"
                              << *mismatch;
}

// A selection that takes a paragraph's mark puts the mark on the clipboard too, however the keys
// ended it; the document's last mark stays behind and is not copied.
TEST_F(KeyboardWalkTest, CopyTakesTheSelectedMarks)
{
    const struct {
        std::vector<TStep> keys;
        const char* clip;
    } cases[] = {
        { { { kDown, false, true } }, "one two\n" },
        { { { kDown, true, true } }, "one two\n" },
        { { { kDown, true, true }, { kDown, true, true } }, "one two\nthree\n" },
        { { { kEnd }, { kRight, false, true } }, "\n" },
        { { { kDown }, { kDown, false, true }, { kDown, false, true } }, "three\n\n" },
        { { { kEnd, true }, { kUp, false, true } }, "our five six\nx" },
        { { { kSelectAll } }, "one two\nthree\n\nfour five six\nx" },
    };
    for (const auto& c : cases) {
        OpenText("copy" + std::to_string(++opened_) + ".rtf", kShortParagraphs);
        QGuiApplication::clipboard()->clear();
        for (const TStep& step : c.keys)
            Press(step);
        Press({ kCopy });
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.clip) << Names(c.keys);
        dispatcher->CloseDoc(doc, true);
        doc = nullptr;
    }
}

} // namespace
} // namespace vel
