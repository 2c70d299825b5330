// The numbered interface texts of the commands, menus and hot keys (resources/texts/English.txt).
// Runs of consecutive texts are tables read by index; a language pack translates every one.
#pragma once

namespace vel {

enum TCommandText : int {
    ctReasonFirst = 1450, // reason r is text ctReasonFirst + r (0-112)
    ctRefusalNamed = 1563, // The "%s" command is currently unavailable because %s.
    ctRefusalUnnamed = 1564, // This command is currently unavailable because %s.
    ctPreviousObjectFirst = 646, // "Previous find" ... "Previous table" (13)
    ctNextObjectFirst = 659, // "Next find" ... "Next table" (13)
    ctInstallNameFirst = 1570, // names of command 660 by installation kind (4)
    ctInstallCaptionFirst = 1574, // captions of command 660 by installation kind (4)
    ctUndoWithKind = 1580,
    ctRedoWithKind = 1581,
    ctUndoPlain = 1582,
    ctRedoPlain = 1583,
    ctNoteCaptionPairs
    = 1584, // eight pairs: one note, several (5057, 5058, 5063, 5064, 5080, 5081, 5085, 5086)
    ctGoToFootnoteReference = 1600,
    ctGoToFootnote = 1601,
    ctGoToEndnoteReference = 1602,
    ctGoToEndnote = 1603,
    ctHide = 1604,
    ctShow = 1605,
    ctRemoveSpaceBefore = 1606,
    ctAddSpaceBefore = 1607,
    ctRemoveSpaceAfter = 1608,
    ctAddSpaceAfter = 1609,
    ctRemoveSpaceBoth = 1610,
    ctAddSpaceBoth = 1611,
    ctDeleteCellsKindFirst = 1612, // Delete Cells..., Columns, Rows, Table
    ctCloseSideBySide = 1616,
    ctSideBySideWith = 1617,
    ctSideBySideWithAny = 1618,
    ctPicture = 1619,
    ctPictures = 1620,
    ctHorizontalLine = 1621,
    ctHorizontalLines = 1622,
    ctDropCap = 1623,
    ctDropCaps = 1624,
    ctBulletedOutlineList = 1625,
    ctBulletedList = 1626,
    ctNumberedOutlineList = 1627,
    ctNumberedList = 1628,
    ctField = 1629,
    ctFields = 1630,
    ctHyperlink = 1631,
    ctHyperlinks = 1632,
    ctFootnote = 1633,
    ctFootnotes = 1634,
    ctEndnote = 1635,
    ctEndnotes = 1636,
    ctHeading = 1637,
    ctHeadings = 1638,
    ctFootnotesAndEndnotes = 1639,
    ctSelectedDocuments = 1640,
    ctDownloadSpellchecker = 1641,
    ctPasteOptions = 1642,
    ctCellAlignment = 1643,
    ctEmptyList = 1644,
    ctRemoveObsolete = 1645,
    ctRemoveAll = 1646,
    ctOtherWindows = 1647,
    ctPasteCaption = 1648,
    ctUnknownCommand = 1649,
    ctHintFormatBrush = 1650,
    ctHintExcluded = 1651,
    ctHintBrushStart = 1652,
    ctHintBrushStartSelection = 1653,
    ctHintHighlightInclude = 1654,
    ctHintHighlightExclude = 1655,
    ctHintHighlightMode = 1656,
    ctHintHighlightSelection = 1657,
    ctHintHighlightStart = 1658,
    ctHintFontColorInclude = 1659,
    ctHintFontColorExclude = 1660,
    ctHintFontColorMode = 1661,
    ctHintFontColorSelection = 1662,
    ctHintFontColorStart = 1663,
    ctHintParSelected = 1664,
    ctHintParCurrent = 1665,
    ctHintMixedAlign = 1666, // then line spacing, the five paragraph flags, lists, styles (9)
    ctHintFontSelection = 1675,
    ctHintFontWord = 1676,
    ctHintFontNoEffect = 1677,
    ctHintMixedBold = 1678, // then italic, underline, strike, double strike, vertical, small caps,
                            // all caps, shadow, font, size (11)
    ctHintMixedHeaderRows = 1689,
    ctHintClipBankSaved = 1690,
    ctHintClipBankSavedAtClose = 1691,
    ctHintUnavailable = 1692,
    ctHintPressF1 = 1693,
    ctBookmarkReserved = 1700,
    ctBookmarkInvalid = 1701,
    ctBookmarkExists = 1702,
    ctClipNameTooLong = 1703,
    ctClipNameInvalidChar = 1704,
    ctClipNameExists = 1705,
    ctMenuFileInvalid = 1706,
    ctComplexFont = 1707,
    ctComplexFontSize = 1708,
    ctComplexFontColor = 1709,
    ctComplexHighlight = 1710,
    ctSymbolHotKey = 1711,
    ctPaletteItemHotKey = 1712,
    ctGridPositionFirst = 1714, // "Top Left" ... "Bottom Right": cell alignments and picture positions (9)
    ctClearClipHistory = 1723,
    ctOperationKindFirst = 1020, // the names of the 68 operation kinds, for the Undo and Redo captions
    ctAutoColor = 688,
    ctNoneColor = 195,
};

} // namespace vel
