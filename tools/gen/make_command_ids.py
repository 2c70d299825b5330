#!/usr/bin/env python3
"""Writes src/services/CommandIds.h: one name for every command id the resources know.

A command's name comes from its display name in resources/tables/Commands.txt ("Bold" -> cmBold,
"Save document as..." -> cmSaveDocumentAs; the words "a", "an" and "the" are left out). Ids without a
display name (menu-only items, placeholders of lists the program fills in) are named after their menu
caption with the menu's name in front (DOCBAR "&Close" -> cmDocBarClose). Where two commands share a
display name, or a derived name reads badly, NAMES below gives the name by hand.
Run: python3 tools/gen/make_command_ids.py   (from the repository's root; rewrites the header)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, 'resources')
OUT = os.path.join(ROOT, 'src', 'services', 'CommandIds.h')

# Names given by hand: shared display names, names that would start with a digit, ids that no resource
# names (ends of lists the program fills in at run time, the second id of a command with two).
NAMES = {
    340: 'RemoveObsoleteRecent', 700: 'NormalTool', 343: 'RemoveAllRecent', 345: 'RemoveObsoleteInserted',
    346: 'RemoveAllInserted', 349: 'RemoveObsoletePictures', 350: 'RemoveAllPictures',
    351: 'RemoveObsoleteDocPaths', 355: 'ClearClipHistory', 352: 'RemoveAllDocPaths', 600: 'WordCount', 660: 'InstallCopy',
    810: 'NoSpellingSuggestions', 811: 'DownloadSpellchecker', 814: 'SpellIgnoredWords',
    1000: 'FirstNewOfFormat', 1099: 'LastNewOfFormat', 1245: 'FavoritesMenu', 1250: 'FavoritesStart',
    1251: 'FavoritesEnd', 1300: 'RecentStart', 1301: 'RecentEnd', 1302: 'RecentlyClosed',
    1310: 'DocumentProjectFirst', 1316: 'CloseDocumentProjectKeepDocuments', 1500: 'CustomizeFirst',
    1506: 'CustomizeLast', 1600: 'AutoBulletHeading', 3370: 'PasteOptions', 3640: 'FindDialog',
    3669: 'ClearSearchHistory', 3677: 'SavedSearchesStart', 3681: 'BatchListStart',
    3940: 'ConvertToNextKeyboardLayout', 4225: 'BrowsePrevious', 4226: 'BrowseNext', 4230: 'FindPanel',
    4536: 'LinkSelectionToBookmark', 4537: 'NewBookmarkAlias', 4900: 'FieldUpdate', 4930: 'FieldModify',
    5075: 'SwitchFootnoteAndReference', 5076: 'SwitchEndnoteAndReference', 5260: 'EditQuickTables',
    5295: 'IndexDialog', 5301: 'NewIndexEntryAlias', 5800: 'HighlightInstances', 6400: 'ClipBank',
    6501: 'CloseLeftBoard', 6502: 'CloseRightBoard', 6581: 'SelectHeadingsWithBodyText',
    9200: 'LineSpacing1_5', 9274: 'DontAddSpaceBetweenSameStyle', 9300: 'StyleDialog',
    9331: 'AddSelectionToHighlightedList', 9332: 'NewListForSelection',
    9333: 'NewListFromHighlightedTemplate', 9340: 'PromoteBulletedListItem', 9341: 'DemoteBulletedListItem',
    9342: 'PromoteNumberedListItem', 9343: 'DemoteNumberedListItem', 9380: 'ConvertBulletedToManualList',
    9381: 'ConvertNumberedToManualList', 9503: 'EditHighlightedListFormatInPanel',
    9560: 'EditBulletedListFormat', 9561: 'EditNumberedListFormat', 9562: 'SelectBulletedList',
    9563: 'SelectNumberedList', 9564: 'SelectBulletedListLevel', 9565: 'SelectNumberedListLevel',
    12500: 'ApplyHighlight', 12520: 'ApplyFontColor', 15550: 'ApplyFormatBrush',
    15641: 'DeleteSectionBreakMergeNextIntoPrevious', 15642: 'DeleteSectionBreakMergePreviousIntoNext',
    15660: 'GoToHighlightedSection', 15675: 'GoToHighlightedSectionStart', 15830: 'LoadPaletteFormat',
    15835: 'ApplyPaletteFormat', 16119: 'CellAlignmentSubmenu', 16120: 'FirstCellAlignment',
    16128: 'LastCellAlignment', 90160: 'WindowStateNormal', 90161: 'WindowStateMinimized',
    90162: 'WindowStateMaximized', 90300: 'WindowListStart', 90301: 'WindowListEnd', 150200: 'PictureSubmenu',
    150201: 'HorizontalLineSubmenu', 150202: 'DropCapSubmenu', 150205: 'ReduceQualitySubmenu',
    150210: 'BulletedListSubmenu', 150211: 'NumberedListSubmenu', 150220: 'FieldSubmenu',
    150222: 'HyperlinkSubmenu', 150224: 'FootnoteSubmenu', 150225: 'EndnoteSubmenu', 150226: 'NotesSubmenu',
    150232: 'IndexSubmenu', 150310: 'SectionBreakSubmenu', 150311: 'SectionBreakSeparator',
    150340: 'SelectedDocumentsSubmenu', 150350: 'HeadingSubmenu', 203600: 'GoToPlace', 206100: 'Zoom',
    200600: 'AddFavoriteLink', 202500: 'OpenLinkTarget', 204000: 'ChangeCaseKind', 204500: 'InsertPictureFiles',
    206200: 'ZoomStep', 215100: 'CellShadingValue',
    209050: 'Style', 209100: 'TabsAt', 209150: 'OutlineLevel', 212100: 'Font', 212200: 'FontSize', 212300: 'FontColorValue',
    212400: 'UnderlineKindValue', 212500: 'UnderlineColorValue',
}

# The menus' names as they prefix the names of their menu-only items.
MENU_PREFIX = {
    'AUTOCORRECTRB': 'AutoBullet', 'AUTOCORRECTRW': 'AutoCorrect', 'CBANKCOLLECTS': 'ClipBank',
    'CBOARD': 'Panels', 'CELLALIGN': 'CellAlign', 'COLORMODE': 'ColorMode', 'DBLDWRD': 'Spelling',
    'DOCBAR': 'DocBar', 'DOCMAP': 'DocMap', 'DROPCAP': 'DropCap', 'FIELD': 'Field', 'FINDPANEL': 'FindPanel',
    'FMTPALEDIT': 'Palette', 'HEADING': 'Heading', 'HYPERBOX': 'HyperBox', 'INSFILE': 'InsertFile',
    'INSPIC': 'InsertPicture', 'LNGHIST': 'LanguageHistory', 'MAIN': 'Main', 'MSPLTWRD': 'Misspelt',
    'NOSPELLCHECKER': 'NoSpellchecker', 'PIC': 'Picture', 'PICLAYOUT': 'PictureLayout',
    'SECTBREAK': 'SectionBreak', 'SELINSTANCES': 'Instances', 'SPLITSETTINGS': 'Split', 'STATBAR': 'StatusBar',
    'STATBAR_WRITINGDATA': 'WritingData', 'SYMBOL': 'Symbol', 'TABLE': 'TableSelect', 'TBAROPT': 'Toolbars',
    'FAVORITES': 'Favorites', 'HELP': 'Help', 'HLINK': 'Hyperlink', 'HR': 'HorizontalLine',
    'BLIST': 'BulletedList', 'NLIST': 'NumberedList', 'FOOTNOTE': 'Footnote', 'ENDNOTE': 'Endnote',
    'FOOTENDNOTE': 'Notes', 'TXTFMT': 'TextFormat', 'CLIPBRD': 'Clipboard', 'MSPLTWRD_NOSUGG': 'Misspelt',
}

SMALL_WORDS = {'a', 'an', 'the'}


# The clip bank's display name is its product name; its commands are named after what it is.
PHRASES = {'Doziza Vode': 'Clip Bank', '(s)': 's'}


def pascal(text):
    for phrase, plain in PHRASES.items():
        text = text.replace(phrase, plain)
    text = text.replace('&&', ' and ').replace('&', '').replace("'", '')
    words = [w for w in re.findall(r'[A-Za-z0-9]+', text) if w.lower() not in SMALL_WORDS]
    return ''.join(w[:1].upper() + w[1:] for w in words)


def read_display_names():
    names = {}
    with open(os.path.join(RES, 'tables', 'Commands.txt'), encoding='cp1252') as f:
        for line in f:
            if line[:1].isdigit():
                cid, text = line.rstrip('\r\n').split('\t', 1)
                names[int(cid)] = text
    return names


def read_menu_items():
    items = {}
    menus = os.path.join(RES, 'menus')
    for fname in sorted(os.listdir(menus)):
        with open(os.path.join(menus, fname), encoding='cp1252') as f:
            for line in f:
                m = re.match(r'\s*(.*)~(\d+)\s*$', line.rstrip('\r\n'))
                if m and int(m.group(2)) != 0:
                    items.setdefault(int(m.group(2)), (fname[:-4], m.group(1)))
    return items


def read_hot_key_ids():
    ids = set()
    with open(os.path.join(RES, 'tables', 'HotKeys.txt'), encoding='cp1252') as f:
        for line in f:
            if '\t' in line and not line.startswith('#'):
                ids.add(int(line.split('\t')[1]))
    ids.discard(0)
    return ids


def main():
    display = read_display_names()
    menus = read_menu_items()
    ids = set(display) | set(menus) | read_hot_key_ids() | set(NAMES)
    entries = []
    for cid in sorted(ids):
        if cid in NAMES:
            name, note = NAMES[cid], display.get(cid) or (menus[cid][1] if cid in menus else '')
        elif cid in display:
            name, note = pascal(display[cid]), display[cid]
        elif cid in menus:
            menu, caption = menus[cid]
            prefix = MENU_PREFIX.get(menu, pascal(menu.title()))
            words = pascal(caption)
            name = prefix + (words if words else ('Separator' if caption == '-' else 'Item') + str(cid))
            note = menu + ' menu' + (': ' + caption.replace('&', '') if words else ' item')
        else:
            sys.exit('command %d has no name: add it to NAMES' % cid)
        entries.append((cid, 'cm' + name, note))
    seen = {}
    for cid, name, _ in entries:
        if name in seen:
            sys.exit('%s names both %d and %d: add one of them to NAMES' % (name, seen[name], cid))
        seen[name] = cid
    out = [HEADER]
    for cid, name, note in entries:
        line = '    %s = %d,' % (name, cid)
        note = note.replace('\\', '/').strip()
        out.append(line + ('' if not note else ' // ' + note))
    out.append(FOOTER_ENUM)
    # Every id once more, as a list the command table walks: each command gets its row there.
    out.append('// Every command above, in increasing order: the command table gives each of them a row.')
    out.append('inline constexpr TCommandId kAllCommandIds[] = {')
    names = [name for _, name, _ in entries]
    for at in range(0, len(names), 4):
        out.append('    ' + ', '.join(names[at:at + 4]) + ',')
    out.append('};')
    out.append(FOOTER)
    with open(OUT, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


HEADER = '''// The command ids by name: every id the command resources know has one name here, and code names a
// command only through it. The numbers are stored in settings, toolbar layouts and language packs and
// never change. Generated by tools/gen/make_command_ids.py from resources/tables/Commands.txt (display
// names), resources/menus and resources/tables/HotKeys.txt; do not edit by hand, run the script.
#pragma once

#include <cstdint>

namespace vel {

// One line per command, so that a search for a number or a name finds its line whole.
// clang-format off
enum TCommandId : int32_t {'''

FOOTER_ENUM = '''};'''

FOOTER = '''// clang-format on

// A family of commands: one range of ids with its own enabling rules and check states.
struct TCommandRange {
    int32_t first;
    int32_t last;
    constexpr bool Holds(int32_t id) const { return id >= first && id <= last; }
};

// The families are ranges of 3000 ids; toolbar and panel layout items (from 150100) are never run; ids
// from 200000 carry an argument and belong to the family of their id less 200000.
inline constexpr TCommandRange kFileFamily { 100, 2999 };
inline constexpr TCommandRange kEditFamily { 3000, 5999 };
inline constexpr TCommandRange kViewFamily { 6000, 8999 };
inline constexpr TCommandRange kParagraphFamily { 9000, 11999 };
inline constexpr TCommandRange kFontFamily { 12000, 14999 };
inline constexpr TCommandRange kObjectFamily { 15000, 17999 };
inline constexpr TCommandRange kWindowFamily { 90000, 92999 };
inline constexpr TCommandRange kHelpFamily { 100000, 102999 };
inline constexpr TCommandRange kLayoutItems { 150100, 199999 };
inline constexpr TCommandRange kArgCommands { 200000, 217999 };
inline constexpr int32_t kArgCommandOffset = 200000;
inline constexpr int32_t kFirstArgCommand = kArgCommands.first;
inline constexpr int32_t kLastArgCommand = kArgCommands.last;

// The numbered lists the program fills in at run time: new document of each format, the ten
// alignments of a cell.
inline constexpr TCommandRange kNewOfFormatCommands { cmFirstNewOfFormat, cmLastNewOfFormat };
inline constexpr TCommandRange kCellAlignmentCommands { cmFirstCellAlignment, cmLastCellAlignment };

// Runs of commands whose offset from the first is a value: the mouse tool mode (0 none, 1 Easy Hand,
// 2 Format Brush ...), the document bar's placement, the zoom settings, the panels of the control
// board and the panels placed on its second board, the document windows' state (0 normal, 1
// minimised, 2 maximised).
inline constexpr TCommandRange kToolModeCommands { cmNormalTool, cmPickNewFormatFromDocument };
inline constexpr TCommandRange kDocBarPlacementCommands { cmDocBarEmbeddedInToolbars, 6125 };
inline constexpr TCommandRange kZoomCommands { cmZoomPageWidth, 6190 };
inline constexpr TCommandRange kPanelCommands { cmPanelsHeadings, 6479 };
inline constexpr TCommandRange kPanelShownCommands { cmPanelsHeadings, 6435 };
inline constexpr TCommandRange kSecondBoardPanelCommands { 6450, 6465 };
inline constexpr TCommandRange kShowHideCommands { cmShowHideDocumentText, 8000 };
inline constexpr TCommandRange kWindowStateCommands { cmWindowStateNormal, cmWindowStateMaximized };
inline constexpr TCommandRange kDocumentProjectFileCommands { cmDocumentProjectFirst, cmOpenDocumentProject };

} // namespace vel'''

if __name__ == '__main__':
    main()
