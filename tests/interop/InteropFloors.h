// The agreement each interop check holds today, in one place. A change that makes a figure fall
// below its floor fails the check; when the reader or the writer gets better, raise the floor to
// the new figure the check prints ("[ interop ] ...: W of F files agree whole, L of N lines agree").
#pragma once

#include <array>
#include <cstddef>

namespace vel::test {

struct TAgreementFloor {
    size_t wholeFiles; // documents whose lines all agree
    size_t agreeingLines; // LibreOffice's lines matched by ours, over all documents
};

// Our reading of LibreOffice's RTF saves vs LibreOffice's own text export of the same documents.
inline constexpr TAgreementFloor kLibreOfficeSavesFloor { 76, 588 }; // of 85 files, 596 lines
// Our reading of pandoc's RTF files vs LibreOffice's reading of them, made at test time.
inline constexpr TAgreementFloor kPandocRtfFloor { 12, 107 }; // of 15 files, 112 lines
// LibreOffice's reading of the RTF we write vs our own text of the same documents. LibreOffice
// recomputes DATE fields when it opens a file, so text_in_shape_format.rtf never agrees whole.
inline constexpr TAgreementFloor kWrittenRtfFloor { 183, 1312 }; // of 186 files, 1315 lines

// Our reading of LibreOffice's web pages of the corpus RTF files vs LibreOffice's text of the same
// documents.
inline constexpr TAgreementFloor kLibreOfficeWebPagesFloor { 88, 703 }; // of 100 files, 708 lines

// Our web pages of the corpus RTF files read back by our HTML import vs our reading of the RTF.
// A tab with a dot leader (a table of contents: 0_level_headers, nested_anchors_in_header, pageref)
// is written as the dots a page shows, which read back as text where the source has a tab.
inline constexpr TAgreementFloor kHtmlRoundTripFloor { 92, 710 }; // of 101 files, 728 lines
// Our EPUB books of the corpus RTF and pandoc DOCX files, their chapters read back by our HTML import
// in spine order, vs our reading of the source.
inline constexpr TAgreementFloor kEpubReadBackFloor { 177, 1312 }; // of 186 files, 1322 lines
// The differences: small capitals are written as capitals, heading numbers (list labels of
// headings) are written as text, which our lines of the source leave out, and characters of symbol
// fonts are pictures of their glyphs, which a text reader does not see (unicode.rtf, unicode.docx).

// LibreOffice's reading of the DOCX we write of the corpus RTF and DOCX files vs our own text of them.
// LibreOffice recomputes DATE fields (text_in_shape_format, both sources), shows numbers before
// headings and list items where our text has none (0_level_headers and enumerated_headings, both
// sources; 65099, Numbering, NumberingWOverrides) and puts its own file name into FILENAME fields
// (FldSimple).
inline constexpr TAgreementFloor kWrittenDocxFloor { 229, 1962 }; // of 239 files, 1979 lines
// LibreOffice's reading of the DOC we write of the corpus RTF, DOCX and DOC files vs our own text
// of them. A fuzzed DOC file of the office-file library (clusterfuzz-...5696094627495936.doc) reads
// as noise that LibreOffice breaks into lines elsewhere than we do. Since the DOC files keep their
// lists, LibreOffice's text shows the labels of numbered paragraphs; those of headings and other
// paragraphs that are not indented ("SECTION 1 Introduction", "0. Table des matières", "1 H1")
// are no labels to the comparison rules and count as differences (8 files, most lines in
// Bug50936_3.doc). In watermark.doc LibreOffice numbers three paragraphs that our reading of the
// source shows with a label LibreOffice does not show there. Fields are kept as fields, and
// LibreOffice works out their results again when it opens the file: page references after its own
// layout ("FIGURES 4" for "FIGURES iv", TOC page numbers), the file name of the copy it reads, dates
// in its own formats ("jj/12/aa"), and no result for STYLEREF (7 files). Since the DOC reader puts
// the text of text boxes at their anchors, poi/test-fields.doc shows a field of its text box, which
// LibreOffice leaves without a result ("Field in text box:").
inline constexpr TAgreementFloor kWrittenDocFloor { 249,
    9035 }; // of 400 files, 10507 lines (376 and 10231 agree)
// Our reading of the DOC we write of the same files vs our reading of the source, main text only:
// each paragraph's style, alignment, indents and spacing, and its text in runs of one character
// format (marks are not written yet). In 0_level_headers.docx two headings with no list of their
// own, whose style has a list, come back with the indents of that list's level.
inline constexpr TAgreementFloor kDocRoundTripFloor { 266,
    12959 }; // of 400 files, 14706 paragraphs (399 and 14704 agree)
// Pictures of those files that come back from our DOC (floating ones of headers and footers too): all
// but one picture of poi/64132.doc.
inline constexpr size_t kDocPicturesBackFloor = 97; // of 98
// LibreOffice's OpenDocument conversion of our DOC files against our reading of their sources: files
// whose notes, tables, pictures, bookmarks, headers and footers all agree, and files agreeing per kind
// in that order. Our counts take every story; LibreOffice's content.xml holds the main text only, so
// tables in headers count as differences (header_image.doc, PageSpecificHeadFoot.doc). LibreOffice
// keeps fewer bookmarks than our DOC files hold (pageref, nested_smart_tags, table captions: 21
// files), and lays out more or fewer header and footer elements than the slots we fill, first-page
// and even-page ones of styles it makes (24 files).
struct TDocObjectsFloor {
    size_t wholeFiles;
    std::array<size_t, 5> kinds;
};
inline constexpr TDocObjectsFloor kDocObjectsFloor { 146,
    { 188, 182, 188, 163, 164 } }; // of 290 files (225 agree in every kind)
// Our reading of the corpus DOCX files (pandoc, poi) vs LibreOffice's reading of them, made at
// test time. Where we keep what LibreOffice's text leaves out, the files differ on purpose: the text
// of text boxes, alone or in groups, stands at its anchor in ours (text_in_shape_format,
// image_with_textbox_caption, 60316, checkboxes), and a paragraph whose mark was deleted with changes
// tracked runs on into the next (paragraph_insertion_deletion), where LibreOffice shows the change;
// text moved with changes tracked stands only where it went in ours, at both places in LibreOffice's
// text (track_changes_move).
inline constexpr TAgreementFloor kCorpusDocxFloor { 119, 1227 }; // of 137 files, 1251 lines
// The corpus DOCX files LibreOffice itself cannot open (empty, cut off or damaged packages).
inline constexpr size_t kMostCorpusDocxLibreOfficeRejects = 6;

// Our reading of pandoc's ODT files: files that hold at least this share of the words of
// LibreOffice's text export of them (made at test time), and of the Str elements of pandoc's own
// reading of them (the .native files beside them).
inline constexpr double kOdtWordRecall = 0.9;
struct TOdtReadFloor {
    size_t libreOfficeFiles;
    size_t pandocFiles;
};
inline constexpr TOdtReadFloor kCorpusOdtFloor { 51, 29 }; // of 52 files, 29 with pandoc's reading;
// trackedChanges.odt differs: LibreOffice's text keeps the deleted words, we leave tracked changes out.
// The corpus ODT files LibreOffice itself cannot open.
inline constexpr size_t kMostCorpusOdtLibreOfficeRejects = 0;

// Our reading of the DOCX we write of the corpus RTF and DOCX files vs our reading of the source:
// files whose every paragraph comes back with its marks and objects, and paragraphs that do. Known
// differences, 8 files:
// - a bookmark that ends (or starts and ends) after the last paragraph mark of the document, which
//   DOCX cannot express: it comes back ending before that mark (track_changes_deletion.rtf,
//   track_changes_move.rtf, german-reference.docx, Bug54771a.docx);
// - the DOCX we write names the footnote and endnote reference styles (its reference runs need
//   them), so reading it back wraps each note's own number in its note text in a note-number mark,
//   where the RTF source, whose note styles have other names, has the bare number (footnote.rtf,
//   link_in_notes.rtf, notes.rtf, sdt_in_footnote.rtf).
inline constexpr TAgreementFloor kDocxRoundTripFloor { 231, 4078 }; // of 239 files, 4089 paragraphs
// pdftotext's text of our PDF exports of every corpus file we read vs our own text of them (counted
// in our lines found in the PDF's words, in order). Since files take the Normal style's character
// format, lists_sublist_reset.rtf and zotero_citations.rtf break and space their lines as LibreOffice
// does; pdftotext then joins a list label to its text and cuts a reference differently, so three of
// their lines no longer match word for word, while german_styled_lists.rtf gained four. Since
// documents that ask for it are hyphenated, deep_normalize.rtf, nested_anchors_in_header.rtf and
// nested_smart_tags.rtf break some lines elsewhere, and formatting.rtf and zotero_citations.docx
// agree whole. A word the PDF breaks after a hyphen at a line end is read whole, so that hyphenated
// documents compare at all.
inline constexpr TAgreementFloor kPdfTextFloor { 202,
    1857 }; // of 234 files (DOCX ones among them), 1934 lines

// Our page pictures of every corpus RTF and DOCX file vs LibreOffice's PDF of it rendered by
// pdftoppm, at 48 and at 96 dots to the inch: files with the same page count, and the median over the
// files of the ink agreement (the mean of our dark pixels near LibreOffice's and theirs near ours).
struct TRenderFloor {
    size_t samePageCounts;
    double medianInk;
};
// The RTF medians fell (0.978 to 0.971, 0.989 to 0.987) when the hyphenation zone came to weigh the
// gap a line would end with: LibreOffice's RTF files ask for automatic hyphenation, and where a
// paragraph's style is based on one that says "do not hyphenate" LibreOffice keeps that, while our
// reader hyphenates the paragraph (nested_smart_tags.rtf); until the reader inherits it, lines break
// elsewhere than in LibreOffice's PDF.
inline constexpr TRenderFloor kRenderFloorRtf48 { 98, 0.970 }; // of 100 files; median 0.971
inline constexpr TRenderFloor kRenderFloorRtf96 { 98, 0.987 }; // of 100 files; median 0.988
// The DOC floors were raised to the figures of the tree that paints raised and lowered text (and
// equation objects) at their whole offset, after the last round's reader work (medians 0.955 and
// 0.980 before).
// Text boxes stand inline at their anchors, where LibreOffice floats them beside the text:
// Bug46817.doc takes two pages for LibreOffice's one. Bug50955.doc (Word 6) now has its headers,
// and we lay it out in more pages than LibreOffice (110 against 92 at 100 %).
inline constexpr TRenderFloor kRenderFloorDoc48 { 152, 0.958 }; // of 159 files; median 0.9605
inline constexpr TRenderFloor kRenderFloorDoc96 { 152, 0.988 }; // of 159 files; median 0.990
inline constexpr TRenderFloor kRenderFloorDocx48 { 127, 0.99 }; // of 132 files; median 0.991
// Our DOC of each corpus file read back and painted, against the pages of its source (48 dpi).
inline constexpr TRenderFloor kRenderFloorDocWritten48 { 393, 0.99 }; // of 395 files; median 1
inline constexpr TRenderFloor kRenderFloorDocx96 { 127, 0.99 }; // of 132 files; median 0.9937

// Corpus files LibreOffice itself cannot open (pandoc's image.rtf today): more means the run broke.
inline constexpr size_t kMostCorpusFilesLibreOfficeRejects = 1;

// Our document statistics vs the counts in the meta.xml of LibreOffice's ODT conversion of every
// corpus RTF file: files compared, and files whose words, characters and paragraphs agree.
struct TStatisticsFloor {
    size_t files;
    size_t words;
    size_t characters;
    size_t paragraphs;
};
inline constexpr TStatisticsFloor kStatisticsFloor { 100, 64, 73, 63 }; // of 100 files

// Our reading of the corpus DOC files: files whose words LibreOffice's text export has (recall at
// least 0.9). The office-file library's files vs LibreOffice's reading of them made at test time (a
// fuzzed file LibreOffice reads as noise disagrees), and
// LibreOffice's DOC saves vs their text exports (notes, whose numbers LibreOffice prints in the text,
// tracked deletions, whose text it keeps, and unindented heading numbers disagree); then our text of
// those saves vs our text of their RTF twins. Text boxes stand at their anchors in our reading;
// LibreOffice's text export leaves them out, so image_with_textbox_caption.doc and
// text_in_shape_format.doc no longer agree with it (they do with their RTF twins).
inline constexpr size_t kCorpusPoiDocFloor = 73; // of 74 files LibreOffice reads
inline constexpr size_t kLibreOfficeDocFloor = 74; // of 85 files
inline constexpr TAgreementFloor kDocRtfTwinFloor { 83, 598 }; // of 85 files, 600 lines
// LibreOffice's DOC saves vs its text exports, line by line (notes, tracked deletions and text boxes
// disagree).
inline constexpr TAgreementFloor kDocTextFloor { 76, 586 }; // of 85 files, 596 lines
// LibreOffice's DOC saves whose summary counts (paragraphs, sections, tables, notes, fields,
// bookmarks, pictures) equal those of our reading of their RTF twins.
inline constexpr size_t kDocTwinCountsFloor = 68; // of 85 files
// The corpus Write files whose words LibreOffice's text export has (recall at least 0.9).
inline constexpr size_t kCorpusWriFloor = 1; // of 1 file

} // namespace vel::test
