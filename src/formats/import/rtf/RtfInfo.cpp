// The document information group of RTF: title, subject, author and the other properties, the
// creation, revision and print times, and the name and format of the document an automatically saved
// copy belongs to.
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/LoadInput.h"
#include "formats/import/rtf/RtfCodePages.h"
#include "formats/import/rtf/RtfGroupWalker.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "platform/TextConv.h"
#include "services/DateTime.h"

namespace vel {

namespace {

// The text of an information destination and the date words in it.
std::u16string ReadText(TRtfProps& props, TRtfGroupWalker& walker, int depth)
{
    // Each call starts just after the destination word and consumes the group's closing brace. The
    // caller's `depth` is the depth inside the group: with 1, the closing brace lowers the walker
    // to 0 and ends the loop.
    std::u16string text;
    TRtfTextConverter converter;
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker.Depth() < depth))
            break;
        if (event == TRtfGroupWalker::Open) {
            // An inner group is passed whole, so its closing brace gives no Close event here and
            // its text and date words are not taken.
            walker.SkipGroup();
        } else if (event == TRtfGroupWalker::Text) {
            converter.Convert(reinterpret_cast<const uint8_t*>(walker.bytes.data()), walker.bytes.size(),
                props.DocCodePage, text);
        } else if (event == TRtfGroupWalker::Symbol) {
            if (walker.symbol == '\\' || walker.symbol == '{' || walker.symbol == '}')
                text += char16_t(walker.symbol);
        } else if (event == TRtfGroupWalker::Word) {
            if (walker.keyword == rk_u) {
                // The parameter may be written as a signed 16-bit number, and the mask brings it
                // back to a UTF-16 unit: -3913 becomes 61623, which is 0xF0B7.
                text += char16_t(uint32_t(ParseControlWordParam(walker.token)) & 0xFFFF);
                walker.SkipUnicodeFallback(1);
            } else if (walker.keyword == rk_tab) {
                text += u'\t';
            } else {
                // Date words are stored whatever destination is being read. That does no harm to a
                // later date, because the parts are cleared before each date group.
                const int32_t n = ParseControlWordParam(walker.token);
                switch (walker.keyword) {
                case rk_yr:
                    props.DateParts[0] = n;
                    break;
                case rk_mo:
                    props.DateParts[1] = n;
                    break;
                case rk_dy:
                    props.DateParts[2] = n;
                    break;
                case rk_hr:
                    props.DateParts[3] = n;
                    break;
                case rk_min:
                    props.DateParts[4] = n;
                    break;
                case rk_sec:
                    props.DateParts[5] = n;
                    break;
                default:
                    break;
                }
            }
        }
    }
    return text;
}

// Expects year, month, day, hour, minute and second in the order ReadText stores them. Parts that
// cannot be encoded, or that give a value below 1, yield the current time, so a damaged date group
// still sets a date.
TDateTime DateOfParts(const int32_t parts[6])
{
    TDateTimeParts p;
    p.year = parts[0];
    p.month = parts[1];
    p.day = parts[2];
    p.hour = parts[3];
    p.minute = parts[4];
    p.second = parts[5];
    TDateTime value = 0;
    if (!EncodeDateTime(p, value) || value < 1)
        return Now();
    return value;
}

// The result is the position of the name in the list, so the order of the names is part of the
// meaning of the code. Case is folded for ASCII letters and trailing blanks are dropped: "docx "
// becomes "DOCX" and gives 2. An unknown or empty name gives kUnset32, which the caller tests
// before storing.
int32_t FormatCodeOfName(std::u16string_view name)
{
    static constexpr std::u16string_view kNames[]
        = { u"RTF", u"DOC", u"DOCX", u"ODT", u"COD", u"WRI", u"TXT" };
    std::u16string upper(name);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    while (!upper.empty() && upper.back() == u' ')
        upper.pop_back();
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (upper == kNames[i])
            return int32_t(i);
    return kUnset32;
}

} // namespace

// Expects the input to stand inside the information group, and returns once that group's closing
// brace is read or the input ends. Each property group is consumed to its own closing brace before
// the loop goes on, which keeps the walker at depth 0 between properties.
void RtfReadInfo(TRtfProps& props, TLoadInput& in)
{
    TRtfGroupWalker walker(in);
    TDoc& doc = props.Doc;
    for (;;) {
        const auto event = walker.Next();
        if (event == TRtfGroupWalker::End || (event == TRtfGroupWalker::Close && walker.Depth() < 0))
            return;
        if (event == TRtfGroupWalker::Word && walker.Depth() == 0 && props.Load) {
            // The writing target stands as plain words in the group.
            const int32_t n = ParseControlWordParam(walker.token);
            if (walker.keyword == rk_wrttarg)
                props.Load->TargetAmount = n;
            else if (walker.keyword == rk_wrttargrelto)
                props.Load->TargetBase = n;
            else if (walker.keyword == rk_wrttargtype)
                props.Load->TargetUnit = n;
            continue;
        }
        if (event != TRtfGroupWalker::Open)
            continue;
        // Taken before the next event is read, because ReadText measures the end of the property
        // group against it.
        const int depth = walker.Depth();
        const auto first = walker.Next();
        // An empty group has already been closed by this event; skipping here would swallow the
        // rest of the information group.
        if (first == TRtfGroupWalker::Close || first == TRtfGroupWalker::End)
            continue;
        if (first != TRtfGroupWalker::Word) {
            // A property group must begin with its destination word, and one that does not is
            // dropped. When it begins with an inner group, the first skip ends that inner group
            // and the second ends the outer one.
            walker.SkipGroup();
            if (first == TRtfGroupWalker::Open)
                walker.SkipGroup();
            continue;
        }
        const int keyword = walker.keyword;
        auto text = [&] { return ReadText(props, walker, depth); };
        auto date = [&] {
            // Without the reset, a part missing from this group would keep its value from an
            // earlier date: after a creation time with hour 9, a revision time without "hr" would
            // also get 9 instead of 0.
            std::fill(std::begin(props.DateParts), std::end(props.DateParts), 0);
            // Only the date words matter here, so the returned text is dropped.
            ReadText(props, walker, depth);
            return DateOfParts(props.DateParts);
        };
        switch (keyword) {
        case rk_title:
            doc.Properties.Title = text();
            break;
        case rk_subject:
            doc.Properties.Subject = text();
            break;
        case rk_author:
            doc.Properties.Author = text();
            break;
        case rk_keywords:
            doc.Properties.Keywords = text();
            break;
        case rk_doccomm:
            doc.Properties.Comments = text();
            break;
        case rk_operator:
            doc.Properties.LastSavedBy = text();
            break;
        case rk_manager:
            doc.Properties.Manager = text();
            break;
        case rk_company:
            doc.Properties.Company = text();
            break;
        case rk_category:
            doc.Properties.Category = text();
            break;
        case rk_creatim:
            doc.Properties.CreationTime = date();
            break;
        case rk_revtim:
            doc.Properties.RevisionTime = date();
            break;
        case rk_printim:
            props.PrintTime = date();
            doc.Properties.PrintTime = props.PrintTime;
            break;
        case rk_autosavedorigname: {
            const std::u16string name = text();
            // An empty name falls back to the document's default name, so the file name is not set
            // to an empty path.
            doc.FileName = name.empty() ? doc.DefaultDocName() : std::filesystem::path(Utf16ToUtf8(name));
            break;
        }
        case rk_autosavedorigfmt: {
            // The text is read before the checks, so the group is consumed even when its format is
            // unknown or there is no load state to receive it.
            const int32_t format = FormatCodeOfName(text());
            if (props.Load && format != kUnset32)
                props.Load->RestoreFormat = format;
            break;
        }
        default:
            // Groups without a case are passed to their closing brace, so words inside them cannot
            // be taken for words of the information group itself.
            walker.SkipGroup();
            break;
        }
    }
}

} // namespace vel
