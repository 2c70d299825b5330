// The Go To window, the New Bookmark prompt and the Table Of Contents dialog in the program's main
// window (offscreen): each opened by its command on a document read from a file, driven as a user
// does, and the document checked after OK, after Cancel and after a refused entry.
#include "app/DocWindowSaving.h"
#include "commands/handlers/NavigationHandlers.h"
#include "document/colors/ColorManager.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/styles/Style.h"
#include "document/text/TextExtraction.h"
#include "editing/marks/MarkList.h"
#include "editing/navigation/GoToItems.h"
#include "editing/selection/Selection.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsLocation.h"
#include "support/TestFolders.h"
#include "ui/editing/fields/FieldForms.h"
#include "ui/editing/insert/SymbolForm.h"
#include "ui/editing/references/ReferenceForms.h"
#include "ui/services/settings/SmallSettingsForms.h"
#include "ui/shell/dispatcher/ZoomForm.h"
#include "ui/shell/statusbar/StatusBar.h"
#include "ui/widgets/UpDownEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace vel::test {
namespace {

// Ten non-empty paragraphs with an empty one after the third; 1, 5 and 9 are headings of level 1, 2
// a heading of level 2.
std::string TenParagraphs()
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}"
                      "{\\s1\\b\\f0\\fs28 heading 1;}{\\s2\\b\\f0\\fs24 heading 2;}}";
    for (int i = 1; i <= 10; ++i) {
        rtf += i % 4 == 1 ? "\\pard\\plain\\s1\\b\\f0\\fs28 Part "
            : i == 2      ? "\\pard\\plain\\s2\\b\\f0\\fs24 Section "
                          : "\\pard\\plain\\s0\\f0\\fs20 Text ";
        rtf += std::to_string(i) + "\\par";
        if (i == 3)
            rtf += "\\pard\\plain\\s0\\f0\\fs20\\par";
    }
    return rtf + "}";
}

class ReferenceDialogsTest : public DocWindowSavingTest {
protected:
    void SetUp() override
    {
        DocWindowSavingTest::SetUp();
        OpenText("refs.rtf", TenParagraphs());
    }
    int Fields(uint8_t code)
    {
        int count = 0;
        for (TField* mark : MarkList(*doc))
            count += mark->Kind == mkField && mark->FieldType == code;
        return count;
    }
    // Runs the action on the modal dialog of the type once it shows, then lets the command finish.
    template <typename TForm> void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
};

TEST_F(ReferenceDialogsTest, GoToStepsByParagraphsAndKeepsTheSignedStep)
{
    doc->Caret = { 0, 0, 0, 0 };
    RunCommand(cmGoTo);
    TGoToForm& form = ShowGoToDialog(gtParagraph);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.prevButton->isEnabled());
    EXPECT_EQ(form.goButton->text(), QStringLiteral("&Next"));
    // "+2" twice with Enter: two items forward each time; the step stays in the box.
    form.numberEdit->setText(QStringLiteral("+2"));
    QTest::keyClick(form.numberEdit, Qt::Key_Return);
    form.GoClick();
    EXPECT_EQ(form.numberEdit->text(), QStringLiteral("+2"));
    // Paragraph 5 counted is the sixth of the file: the empty one is not counted.
    EXPECT_EQ(doc->Caret.Par, 5);
    // A number past the last paragraph is refused and the caret stays.
    form.numberEdit->setText(QStringLiteral("99"));
    EXPECT_FALSE(form.numberEdit->IsValid());
    form.numberEdit->setText(QStringLiteral("1"));
    form.GoClick();
    EXPECT_EQ(doc->Caret.Par, 0);
    form.hide();
}

// Go To and Symbols open at the bottom of the main window, centred across it and raised by the
// status bar's height, not wherever the window system puts a new window.
TEST_F(ReferenceDialogsTest, GoToAndSymbolsOpenAtTheBottomOfTheMainWindow)
{
    main->resize(900, 640);
    main->move(40, 30);
    Settle();
    const QWidget* status = main->findChild<QWidget*>(QStringLiteral("StatusBar"));
    ASSERT_NE(status, nullptr);
    RunCommand(cmGoTo);
    RunCommand(cmInsertSymbol);
    Settle();
    for (QWidget* window : { static_cast<QWidget*>(main->findChild<TGoToForm*>()),
             static_cast<QWidget*>(&ShowInsertSymbolWindow(main)) }) {
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(window->windowTitle().toStdString());
        const QRect frame = window->frameGeometry();
        const QRect area = main->frameGeometry();
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
        EXPECT_EQ(frame.bottom(), area.bottom() - status->height());
        window->hide();
    }
}

// Go To opened by its command on a document of three pages: the number box is empty, so the default
// button offers the next page, and it takes the caret there.
TEST_F(ReferenceDialogsTest, GoToOpensEmptyAndNextGoesToTheNextPage)
{
    OpenText("pages.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 One\\par\\page Two\\par\\page Three\\par}");
    PaginateToEnd(*doc);
    ASSERT_GE(PageCount(*doc), 3);
    doc->Caret = { 0, 0, 0, 0 };
    RunCommand(cmGoTo);
    TGoToForm* form = main->findChild<TGoToForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->typeList->currentItem()->data(Qt::UserRole).toInt(), gtPage);
    EXPECT_TRUE(form->numberEdit->text().isEmpty());
    EXPECT_EQ(form->goButton->text(), QStringLiteral("&Next"));
    ASSERT_TRUE(form->goButton->isEnabled());
    form->goButton->click();
    EXPECT_EQ(GoToCurrentItem(*doc, gtPage), 1);
    form->goButton->click();
    EXPECT_EQ(GoToCurrentItem(*doc, gtPage), 2);
    // On the last page there is no next one; Previous goes back.
    EXPECT_FALSE(form->goButton->isEnabled());
    EXPECT_TRUE(form->prevButton->isEnabled());
    form->prevButton->click();
    EXPECT_EQ(GoToCurrentItem(*doc, gtPage), 1);
    form->hide();
}

TEST_F(ReferenceDialogsTest, NewBookmarkRefusesABadNameAndInsertsAGoodOne)
{
    doc->Caret = { 1, 0, 0, 0 };
    OnModal<TBookmarkNameForm>([](TBookmarkNameForm& form) {
        form.nameEdit->setText(QStringLiteral("2bad"));
        // The name check keeps the prompt open (its message goes through the message boxes).
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible());
        form.nameEdit->setText(QStringLiteral("Good_name"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmNewBookmark);
    EXPECT_TRUE(BookmarkExists(*doc, u"Good_name"));
    // Cancel adds nothing.
    OnModal<TBookmarkNameForm>([](TBookmarkNameForm& form) {
        form.nameEdit->setText(QStringLiteral("Other"));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmNewBookmark);
    EXPECT_FALSE(BookmarkExists(*doc, u"Other"));
}

TEST_F(ReferenceDialogsTest, TableOfContentsDialogBuildsTheChosenTable)
{
    doc->Caret = { 0, 0, 0, 0 };
    const size_t before = doc->Pars.size();
    OnModal<TTocForm>([](TTocForm& form) { form.DlgButtons().Button(dbkCancel)->click(); });
    RunCommand(cmTableOfContents);
    EXPECT_EQ(Fields(ftToc), 0);
    EXPECT_EQ(doc->Pars.size(), before);

    OnModal<TTocForm>([this](TTocForm& form) {
        OnModal<TTocEntriesForm>([](TTocEntriesForm& entries) {
            entries.outlineButton->setChecked(true);
            entries.levelsBox->setValue(1);
            entries.DlgButtons().Button(dbkOK)->click();
        });
        form.EditEntries();
        form.titleBox->setChecked(false);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmTableOfContents);
    ASSERT_EQ(Fields(ftToc), 1);
    for (TField* mark : MarkList(*doc))
        if (mark->FieldType == ftToc) {
            EXPECT_NE(mark->Text.find(u"\\o \"1-1\""), std::u16string::npos);
            EXPECT_EQ(mark->Text.find(u"\\e"), std::u16string::npos);
        }
    // The three headings of level 1 and no title: the level-2 heading stays out.
    int pageRefs = 0;
    for (TField* mark : MarkList(*doc))
        pageRefs += mark->Kind == mkField && mark->FieldType == ftPageRef;
    EXPECT_EQ(pageRefs, 3);
    EXPECT_EQ(Text(0).rfind("Part 1", 0), 0u) << Text(0);
}

// A report whose summaries use a style of its own: the table collects them at level 1 beside the
// level-2 headings once the Entries dialog gives the style a level.
std::string ReportWithSummaries()
{
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}"
           "{\\s2\\b\\f0\\fs24 heading 2;}{\\s5\\i\\f0\\fs22 Summary;}}"
           "\\pard\\plain\\s5\\i\\f0\\fs22 First summary\\par"
           "\\pard\\plain\\s2\\b\\f0\\fs24 Details\\par"
           "\\pard\\plain\\s0\\f0\\fs20 Text\\par"
           "\\pard\\plain\\s5\\i\\f0\\fs22 Second summary\\par"
           "\\pard\\plain\\s0\\f0\\fs20 More text\\par}";
}

// The row of the style in the Entries dialog's list.
int StyleRow(TTocEntriesForm& form, const QString& name)
{
    for (int row = 0; row < form.styleList->topLevelItemCount(); ++row)
        if (form.styleList->topLevelItem(row)->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

TEST_F(ReferenceDialogsTest, CustomStyleLevelsFromTheEntriesDialogAreSavedAndReadBack)
{
    // Saved in place: outside the temporary folder, where saving asks for another name.
    const fs::path report = NewDocumentFolder("toc-entries") / "report.rtf";
    std::ofstream(report, std::ios::binary) << ReportWithSummaries();
    Open(report);
    doc->Caret = { 0, 0, 0, 0 };
    const size_t shownBefore = messages.shown.size();
    QImage outlinePreview;
    QImage customPreview;
    OnModal<TTocForm>([&](TTocForm& form) {
        outlinePreview = form.preview->pixmap().toImage();
        // Custom styles with no level cannot be confirmed; the dialog stays open and says why.
        OnModal<TTocEntriesForm>([&](TTocEntriesForm& entries) {
            entries.customButton->setChecked(true);
            entries.DlgButtons().Button(dbkOK)->click();
            EXPECT_TRUE(entries.isVisible());
            ASSERT_EQ(messages.shown.size(), shownBefore + 1);
            EXPECT_EQ(messages.shown.back().text, "Please specify TOC levels for custom styles.");
            // A bookmark the document lacks is refused too.
            entries.bookmarkBox->setCurrentText(QStringLiteral("nowhere"));
            const int summary = StyleRow(entries, QStringLiteral("Summary"));
            const int heading = StyleRow(entries, QStringLiteral("heading 2"));
            ASSERT_GE(summary, 0);
            ASSERT_GE(heading, 0);
            // Styles with an outline level come first.
            EXPECT_LT(heading, summary);
            entries.styleList->setFocus();
            entries.styleList->setCurrentItem(entries.styleList->topLevelItem(summary));
            QTest::keyClick(entries.styleList, Qt::Key_1);
            entries.styleList->setCurrentItem(entries.styleList->topLevelItem(heading));
            entries.levelBox->setCurrentIndex(2);
            Q_EMIT entries.levelBox->activated(2);
            entries.DlgButtons().Button(dbkOK)->click();
            EXPECT_TRUE(entries.isVisible());
            ASSERT_EQ(messages.shown.size(), shownBefore + 2);
            EXPECT_EQ(
                messages.shown.back().text, "The \"nowhere\" bookmark could not be found in this document.");
            entries.bookmarkBox->setCurrentText(QString());
            entries.DlgButtons().Button(dbkOK)->click();
        });
        form.EditEntries();
        EXPECT_EQ(form.Options().Styles, u"Summary,1,Heading 2,2");
        // The preview is the table laid out anew: it changed with the levels.
        customPreview = form.preview->pixmap().toImage();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmTableOfContents);
    EXPECT_FALSE(outlinePreview.isNull());
    EXPECT_FALSE(customPreview.isNull());
    EXPECT_NE(outlinePreview, customPreview);

    // Saved, closed and opened again as the user would.
    SaveCloseAndReopen();
    TDoc* saved = doc;
    std::u16string instruction;
    for (TField* mark : MarkList(*saved))
        if (mark->Kind == mkField && mark->FieldType == ftToc)
            instruction = mark->Text;
    EXPECT_NE(instruction.find(u"\\t \"Summary,1,Heading 2,2\""), std::u16string::npos);
    // The entries: the two summaries and the heading, each in the TOC style of its level.
    std::vector<std::pair<std::string, int32_t>> entries;
    for (int32_t p = 0; p < saved->ParCount(); ++p)
        if (const TStyle* style = saved->ParAt(p)->GetStyle())
            if (style->BuiltInId >= 19 && style->BuiltInId <= 27)
                entries.emplace_back(
                    Utf16ToUtf8(GetRangeTextInPar(*saved, { { p, 0, 0, 0 }, { p, 7, 0, 0 } }, 0)),
                    style->BuiltInId - 18);
    const std::vector<std::pair<std::string, int32_t>> expected { { "First s", 1 }, { "Details", 2 },
        { "Second ", 1 } };
    EXPECT_EQ(entries, expected);
}

TEST_F(ReferenceDialogsTest, DateAndTimeAsAnUpdatingFieldAndCancel)
{
    doc->Caret = { 1, 0, 0, 0 };
    OnModal<TDateTimeForm>([](TDateTimeForm& form) {
        form.formatList->setCurrentRow(4);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertDateTime);
    EXPECT_EQ(Fields(ftDate), 0);
    EXPECT_EQ(Text(1), "Section 2");
    OnModal<TDateTimeForm>([](TDateTimeForm& form) {
        form.languageBox->setCurrentIndex(form.languageBox->findData(1033));
        form.formatList->setCurrentRow(5); // "yyyy-MM-dd"
        form.caseBox->setCurrentIndex(1);
        form.updateBox->setChecked(true);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertDateTime);
    ASSERT_EQ(Fields(ftDate), 1);
    for (TField* mark : MarkList(*doc))
        if (mark->FieldType == ftDate) {
            EXPECT_EQ(mark->Text, u" DATE \\@ \"yyyy-MM-dd\" \\* Upper ");
        }
}

TEST_F(ReferenceDialogsTest, DateFormatsAreEditedMadeDefaultAndRestored)
{
    const TDateTimeOptions saved = GetConfigMan().dateTime;
    doc->Caret = { 1, 0, 0, 0 };
    OnModal<TDateTimeForm>([this](TDateTimeForm& form) {
        form.languageBox->setCurrentIndex(form.languageBox->findData(1033));
        form.formatList->setCurrentRow(5); // "yyyy-MM-dd"
        form.caseBox->setCurrentIndex(0);
        form.updateBox->setChecked(false);
        EXPECT_FALSE(form.restoreButton->isEnabled());
        EXPECT_FALSE(form.defaultTimeButton->isEnabled());
        form.defaultDateButton->click();
        EXPECT_FALSE(form.defaultDateButton->isEnabled());
        EXPECT_TRUE(form.restoreButton->isEnabled());
        EXPECT_TRUE(form.formatList->item(5)->text().startsWith(QStringLiteral("D")));
        // The format editor: a blank format is refused, an edited one replaces the built-in text.
        QTimer::singleShot(0, [this] {
            auto* edit = dynamic_cast<TEditDateFormatForm*>(QApplication::activeModalWidget());
            ASSERT_NE(edit, nullptr);
            edit->formatEdit->clear();
            edit->DlgButtons().Button(dbkOK)->click();
            EXPECT_TRUE(edit->isVisible());
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, "This value cannot be blank.");
            edit->formatEdit->setText(QStringLiteral("'on' yyyy"));
            EXPECT_EQ(edit->preview->text().left(3), QStringLiteral("on "));
            edit->DlgButtons().Button(dbkOK)->click();
        });
        form.editButton->click();
        EXPECT_TRUE(form.formatList->item(5)->text().contains(QStringLiteral("on ")));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertDateTime);
    EXPECT_EQ(Text(1).rfind("on 2", 0), 0u) << Text(1);
    // Insert Current Date takes the new default of the document's language.
    doc->DefaultLanguage = 1033;
    size_t firstTime = 0;
    EXPECT_EQ(DateTimeFormatList(1033, firstTime)[5], u"'on' yyyy");
    EXPECT_EQ(DefaultDateTimeFormat(GetConfigMan().dateTime, 1033, false), 5);

    // Restore asks first and brings the built-in list back.
    messages.script.push_back({ mrYes, false });
    OnModal<TDateTimeForm>([](TDateTimeForm& form) {
        form.languageBox->setCurrentIndex(form.languageBox->findData(1033));
        ASSERT_TRUE(form.restoreButton->isEnabled());
        form.restoreButton->click();
        EXPECT_FALSE(form.restoreButton->isEnabled());
        EXPECT_FALSE(form.formatList->item(5)->text().contains(QStringLiteral("on ")));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertDateTime);
    EXPECT_EQ(DateTimeFormatList(1033, firstTime)[5], u"yyyy-MM-dd");
    GetConfigMan().dateTime = saved;
}

// Each language keeps the format last chosen for it: the dialog opens on it for that language only.
TEST_F(ReferenceDialogsTest, TheDialogOpensOnTheLastFormatChosenForItsLanguage)
{
    const int32_t language = doc->DefaultLanguage;
    doc->Caret = { 1, 0, 0, 0 };
    struct TStep {
        int32_t language;
        int expectedRow; // where the dialog opens
        int chosenRow; // -1: cancelled
    };
    for (const TStep step : { TStep { 1031, 2, 6 }, TStep { 1034, 2, -1 }, TStep { 1031, 6, -1 } }) {
        doc->DefaultLanguage = step.language;
        OnModal<TDateTimeForm>([step](TDateTimeForm& form) {
            EXPECT_EQ(form.Language(), step.language);
            EXPECT_EQ(form.FormatIndex(), step.expectedRow) << step.language;
            if (step.chosenRow < 0) {
                form.DlgButtons().Button(dbkCancel)->click();
                return;
            }
            form.SelectFormatIndex(step.chosenRow);
            form.DlgButtons().Button(dbkOK)->click();
        });
        RunCommand(cmInsertDateTime);
    }
    doc->DefaultLanguage = language;
}

// The user's regional short and long date (formats 0 and 1) are offered for the user's own language
// only; another language's list starts after them, and a default stored on one of them moves on.
TEST_F(ReferenceDialogsTest, RegionalDateFormatsBelongToTheUsersLanguageOnly)
{
    const TDateTimeOptions saved = GetConfigMan().dateTime;
    const int32_t language = doc->DefaultLanguage;
    const int32_t user = SystemLanguageId();
    const int32_t other = user == 1031 ? 1036 : 1031;
    DateTimeLanguageEntry(GetConfigMan().dateTime, other).defDateFmt = 1;
    DateTimeLanguageEntry(GetConfigMan().dateTime, user).defDateFmt = 1;
    struct TCase {
        int32_t language;
        int firstListed;
        int defaultDate;
    };
    for (const TCase c : { TCase { user, 0, 1 }, TCase { other, 2, 2 } }) {
        SCOPED_TRACE(c.language);
        size_t firstTime = 0;
        const size_t total = DateTimeFormatList(c.language, firstTime).size();
        EXPECT_EQ(DefaultDateTimeFormat(GetConfigMan().dateTime, c.language, false), c.defaultDate);
        doc->DefaultLanguage = c.language;
        OnModal<TDateTimeForm>([&](TDateTimeForm& form) {
            ASSERT_EQ(form.Language(), c.language);
            ASSERT_EQ(form.formatList->count(), int(total) - c.firstListed);
            form.formatList->setCurrentRow(0);
            EXPECT_EQ(form.FormatIndex(), c.firstListed);
            EXPECT_EQ(
                form.formatList->item(c.defaultDate - c.firstListed)->text().left(1), QStringLiteral("D"));
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(cmInsertDateTime);
        // The Field dialog's date list follows the same rule.
        OnModal<TFieldForm>([&](TFieldForm& form) {
            form.kindList->setCurrentRow(13); // Current Date
            ASSERT_GT(form.dateBox->count(), 0);
            EXPECT_EQ(form.dateBox->itemData(0).toInt(), c.firstListed);
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(cmInsertField);
    }
    doc->DefaultLanguage = language;
    GetConfigMan().dateTime = saved;
}

TEST_F(ReferenceDialogsTest, InsertPageNumbersFromItsDialogAndItsRefusal)
{
    const auto saved = GetConfigMan().General().insPgNum;
    OnModal<TPageNumForm>([](TPageNumForm& form) {
        form.positionBox->setCurrentIndex(1);
        form.alignmentBox->setCurrentIndex(1);
        form.firstPageBox->setChecked(true);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertPageNumbers);
    ASSERT_EQ(Fields(ftPage), 1);
    EXPECT_EQ(GetConfigMan().General().insPgNum, (std::array<uint8_t, 3> { 1, 1, 1 }));
    EXPECT_TRUE(messages.shown.empty());
    // The footer that took the number is being edited; Esc leaves it.
    ASSERT_NE(doc->EditedHeaderFooter, nullptr);
    EXPECT_EQ(doc->EditedHeaderFooter, PageAt(*doc, 0)->FooterMark);
    QTest::keyClick(&form->View(), Qt::Key_Escape);
    EXPECT_EQ(doc->EditedHeaderFooter, nullptr);

    OpenText("footer.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\footer\\pard Draft\\par}\\f0 Text\\par}");
    OnModal<TPageNumForm>([](TPageNumForm& form) { form.DlgButtons().Button(dbkOK)->click(); });
    RunCommand(cmInsertPageNumbers);
    EXPECT_EQ(Fields(ftPage), 0);
    EXPECT_EQ(doc->EditedHeaderFooter, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("Page numbers cannot be inserted automatically", 0), 0u);
    GetConfigMan().General().insPgNum = saved;
}

// What the Insert Page Numbers miniature shows: the paper, the page-number mark and how many pages.
struct TPageNumberLook {
    QRect paper;
    QRect mark;
    int pages = 0;
};

TPageNumberLook LookAt(const QLabel& preview)
{
    const QImage image = preview.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    TPageNumberLook look;
    if (image.isNull())
        return look;
    const QRgb background = image.pixel(0, 0) & 0xFFFFFF;
    // The paper is the commonest colour after the background; the mark the darkest.
    std::map<QRgb, int> counts;
    QRgb darkest = background;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c == background)
                continue;
            ++counts[c];
            if (qGray(c) < qGray(darkest))
                darkest = c;
        }
    QRgb paper = background;
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) {
            most = n;
            paper = c;
        }
    bool inPage = false;
    for (int x = 0; x < image.width(); ++x) {
        bool any = false;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c == paper) {
                any = true;
                look.paper |= QRect(x, y, 1, 1);
            }
            if (c == darkest && darkest != paper)
                look.mark |= QRect(x, y, 1, 1);
        }
        if (any && !inPage)
            ++look.pages;
        inPage = any;
    }
    return look;
}

// The dialog's miniature is the caret's page, here a landscape one: the number's mark follows the
// alignment and the position, Inside shows a facing pair; Cancel keeps the stored choice and inserts
// nothing.
TEST_F(ReferenceDialogsTest, InsertPageNumbersPreviewShowsWhereTheNumberGoes)
{
    OpenText("wide.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw15840\\paperh12240\\landscape"
        "\\margl1440\\margr1440\\margt1440\\margb1440\\f0 Wide\\par}");
    // The screen colours the program starts with: black text on white paper.
    ColorManager()->ApplyColorMode(TColorScheme());
    const auto saved = GetConfigMan().General().insPgNum;
    GetConfigMan().General().insPgNum = { 1, 0, 1 };
    std::vector<std::pair<std::string, TPageNumberLook>> looks;
    OnModal<TPageNumForm>([&looks](TPageNumForm& form) {
        ASSERT_NE(form.previewImage, nullptr);
        looks.emplace_back("bottom left", LookAt(*form.previewImage));
        form.alignmentBox->setCurrentIndex(2);
        looks.emplace_back("bottom right", LookAt(*form.previewImage));
        form.positionBox->setCurrentIndex(0);
        form.alignmentBox->setCurrentIndex(1);
        looks.emplace_back("top centre", LookAt(*form.previewImage));
        form.alignmentBox->setCurrentIndex(3);
        looks.emplace_back("top inside", LookAt(*form.previewImage));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertPageNumbers);
    ASSERT_EQ(looks.size(), 4u);
    for (const auto& [name, look] : looks) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(look.paper.isEmpty());
        EXPECT_FALSE(look.mark.isEmpty());
        EXPECT_TRUE(look.paper.contains(look.mark.center()));
    }
    const auto& [left, right, centre, inside]
        = std::tuple { looks[0].second, looks[1].second, looks[2].second, looks[3].second };
    EXPECT_GT(left.paper.width(), left.paper.height()) << "not the landscape page";
    EXPECT_EQ(left.pages, 1);
    EXPECT_LT(left.mark.center().x(), left.paper.left() + left.paper.width() / 4);
    EXPECT_GT(left.mark.center().y(), left.paper.center().y());
    EXPECT_GT(right.mark.center().x(), right.paper.right() - right.paper.width() / 4);
    EXPECT_LT(centre.mark.center().y(), centre.paper.center().y());
    EXPECT_NEAR(centre.mark.center().x(), centre.paper.center().x(), 3);
    EXPECT_EQ(inside.pages, 2);
    EXPECT_EQ(GetConfigMan().General().insPgNum, (std::array<uint8_t, 3> { 1, 0, 1 }));
    EXPECT_EQ(Fields(ftPage), 0);
    GetConfigMan().General().insPgNum = saved;
}

TEST_F(ReferenceDialogsTest, FieldDialogComposesTheSwitches)
{
    doc->Caret = { 1, 0, 0, 0 };
    OnModal<TFieldForm>([](TFieldForm& form) {
        form.kindList->setCurrentRow(15); // Page Count
        form.numberBox->setCurrentIndex(3); // i, ii, iii
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertField);
    ASSERT_EQ(Fields(ftNumPages), 1);
    for (TField* mark : MarkList(*doc))
        if (mark->FieldType == ftNumPages) {
            EXPECT_EQ(mark->Text, u" NUMPAGES \\* roman \\* MERGEFORMAT ");
        }
    // A page reference needs a bookmark: without one its OK does nothing.
    OnModal<TFieldForm>([](TFieldForm& form) {
        form.kindList->setCurrentRow(21);
        EXPECT_FALSE(form.DlgButtons().Button(dbkOK)->isEnabled());
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertField);
    EXPECT_EQ(Fields(ftPageRef), 0);
}

// Two footnotes and an endnote; the second footnote's text is longer than a list label.
constexpr std::string_view kNotesRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 One{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs20"
      "{\\super\\chftn} First note.} two{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs20{\\super\\chftn} "
      "A second note that is longer than a label.} three{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain"
      "\\f0\\fs20{\\super\\chftn} The endnote.}.\\par See note \\par}";

TEST_F(ReferenceDialogsTest, NoteReferenceNamesTheChosenNoteThroughABookmark)
{
    OpenText("notes.rtf", std::string(kNotesRtf));
    doc->Caret = { 1, 9, 0, 0 }; // after "See note "
    OnModal<TFieldForm>([](TFieldForm& form) {
        form.kindList->setCurrentRow(24);
        EXPECT_EQ(form.description->text(), QStringLiteral("Number of a footnote or endnote."));
        ASSERT_EQ(form.noteList->count(), 2);
        EXPECT_EQ(form.noteList->item(0)->text(), QStringLiteral("First note. (page 1)"));
        EXPECT_EQ(form.noteList->item(1)->text(), QStringLiteral("A second note that is lo... (page 1)"));
        form.noteKindBox->setCurrentIndex(1);
        EXPECT_EQ(form.noteList->count(), 1);
        form.noteKindBox->setCurrentIndex(0);
        form.noteList->setCurrentRow(1);
        form.formattedBox->setChecked(true);
        form.hyperlinkBox->setChecked(true);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertField);
    ASSERT_EQ(Fields(ftNoteRef), 1);
    for (TField* mark : MarkList(*doc))
        if (mark->FieldType == ftNoteRef) {
            EXPECT_EQ(mark->Text, u" NOTEREF \"_Ref1\" \\f \\h \\* MERGEFORMAT ");
            // The field shows the second footnote's number.
            EXPECT_EQ(GetRangeTextFull(*doc, mark->Range, 0).find(u"2"), 0u);
        }
    // The bookmark covers the second footnote's reference.
    const TField* bookmark = BookmarkByName(*doc, u"_Ref1");
    ASSERT_NE(bookmark, nullptr);
    std::vector<const TField*> references;
    for (TField* mark : MarkList(*doc))
        if (mark->Kind == mkNoteReference)
            references.push_back(mark);
    ASSERT_EQ(references.size(), 3u);
    EXPECT_TRUE(PositionsEqual(references[1]->Range.Start, bookmark->Range.Start));
    EXPECT_TRUE(PositionsEqual(references[1]->Range.End, bookmark->Range.End));
}

TEST_F(ReferenceDialogsTest, NoteReferenceWithoutNotesCannotBeConfirmed)
{
    OnModal<TFieldForm>([](TFieldForm& form) {
        form.kindList->setCurrentRow(24);
        EXPECT_EQ(form.noteList->count(), 0);
        EXPECT_FALSE(form.DlgButtons().Button(dbkOK)->isEnabled());
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertField);
    EXPECT_EQ(Fields(ftNoteRef), 0);
}

TEST_F(ReferenceDialogsTest, IndexEntriesMarkedThenAnIndexWithTheChosenOptions)
{
    doc->Caret = { 2, 1, 0, 0 }; // in "Text 3"
    OnModal<TIndexEntryForm>([](TIndexEntryForm& form) {
        EXPECT_EQ(form.mainEdit->text(), QStringLiteral("Text"));
        form.subEdit->setText(QStringLiteral("third"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmNewIndexEntry);
    ASSERT_EQ(Fields(ftIndexEntry), 1);
    for (TField* mark : MarkList(*doc))
        if (mark->FieldType == ftIndexEntry) {
            EXPECT_EQ(mark->Text, u"XE \"Text:third\"");
        }

    doc->Caret = { int32_t(doc->Pars.size()) - 1, 0, 0, 0 };
    OnModal<TIndexForm>([](TIndexForm& form) {
        form.columnsBox->setValue(2);
        form.headingsBox->setChecked(true);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmIndexDialog);
    ASSERT_EQ(Fields(ftIndex), 1);
    for (TField* mark : MarkList(*doc))
        if (mark->FieldType == ftIndex) {
            EXPECT_NE(mark->Text.find(u"\\c \"2\""), std::u16string::npos);
            EXPECT_NE(mark->Text.find(u"\\h \"A\""), std::u16string::npos);
        }
}

// Entries marked with two identifiers: the Index dialog lists both, and an index of one identifier
// takes only that identifier's entries, in the language chosen.
TEST_F(ReferenceDialogsTest, IndexOfOneIdentifierTakesOnlyItsEntries)
{
    const auto markEntry = [&](int32_t par, const char* entry, const char* id) {
        doc->Caret = { par, 1, 0, 0 };
        OnModal<TIndexEntryForm>([entry, id](TIndexEntryForm& form) {
            form.mainEdit->setText(QString::fromUtf8(entry));
            form.idBox->setCurrentText(QString::fromUtf8(id));
            form.DlgButtons().Button(dbkOK)->click();
        });
        RunCommand(cmNewIndexEntry);
    };
    markEntry(2, "Alpha", "a");
    markEntry(4, "Beta", "b");
    ASSERT_EQ(Fields(ftIndexEntry), 2);

    doc->Caret = { int32_t(doc->Pars.size()) - 1, 0, 0, 0 };
    OnModal<TIndexForm>([](TIndexForm& form) {
        QStringList listed;
        for (int i = 0; i < form.idBox->count(); ++i)
            listed << form.idBox->itemText(i);
        EXPECT_EQ(listed, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        EXPECT_TRUE(form.idBox->currentText().isEmpty());
        form.idBox->setCurrentText(QStringLiteral("b"));
        // The language sorts the entries; the index takes the one chosen.
        const int german = form.languageBox->findData(1031);
        ASSERT_GE(german, 0);
        form.languageBox->setCurrentIndex(german);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmIndexDialog);
    ASSERT_EQ(Fields(ftIndex), 1);
    for (TField* mark : MarkList(*doc))
        if (mark->Kind == mkField && mark->FieldType == ftIndex) {
            EXPECT_NE(mark->Text.find(u"\\f \"b\""), std::u16string::npos) << Utf16ToUtf8(mark->Text);
            EXPECT_NE(mark->Text.find(u"\\z \"1031\""), std::u16string::npos) << Utf16ToUtf8(mark->Text);
            const std::u16string result = GetRangeTextFull(*doc, mark->Range, 0);
            EXPECT_NE(result.find(u"Beta"), std::u16string::npos) << Utf16ToUtf8(result);
            EXPECT_EQ(result.find(u"Alpha"), std::u16string::npos) << Utf16ToUtf8(result);
        }
}

// The number of dark pixels of a preview picture and the height of the inked part.
struct TInk {
    int dark = 0;
    int lastRow = -1;
};
TInk InkOf(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    TInk ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ++ink.dark;
                ink.lastRow = y;
            }
    return ink;
}

// The preview is the index the program builds from its sample with the dialog's choices, painted by
// the document painter: each choice changes the picture; Cancel leaves the document as it was.
TEST_F(ReferenceDialogsTest, IndexPreviewIsTheIndexOfTheSampleDrawnByThePainter)
{
    const int32_t pars = doc->ParCount();
    OnModal<TIndexForm>([](TIndexForm& form) {
        form.bookmarkEdit->setText(QStringLiteral("nowhere"));
        form.indentedButton->setChecked(true);
        form.headingsBox->setChecked(false);
        form.rightAlignBox->setChecked(false);
        form.columnsBox->setValue(1);
        const QPixmap plain = form.preview->pixmap();
        const TInk plainInk = InkOf(plain);
        ASSERT_GT(plainInk.dark, 500) << "the sample's index shows";
        EXPECT_EQ(form.PreviewInstruction().find(u"\\b"), std::u16string::npos);
        struct TChange {
            const char* what;
            std::function<void()> apply;
        };
        const TChange changes[] = {
            { "headings", [&] { form.headingsBox->setChecked(true); } },
            { "right-aligned numbers", [&] { form.rightAlignBox->setChecked(true); } },
            { "hyphen leader", [&] { form.leaderBox->setCurrentIndex(2); } },
            { "run-in", [&] { form.runInButton->setChecked(true); } },
            { "two columns", [&] { form.columnsBox->setValue(2); } },
        };
        QImage last = plain.toImage();
        for (const TChange& change : changes) {
            change.apply();
            const QImage now = form.preview->pixmap().toImage();
            EXPECT_NE(now, last) << change.what;
            EXPECT_GT(InkOf(form.preview->pixmap()).dark, 500) << change.what;
            last = now;
        }
        // Two columns: the same entries in well under the height (less than half as wide, the
        // columns wrap more of the entries).
        form.runInButton->setChecked(false);
        form.columnsBox->setValue(1);
        const int oneColumn = InkOf(form.preview->pixmap()).lastRow;
        form.columnsBox->setValue(2);
        EXPECT_LT(InkOf(form.preview->pixmap()).lastRow, oneColumn * 17 / 20);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmIndexDialog);
    EXPECT_EQ(Fields(ftIndex), 0);
    EXPECT_EQ(doc->ParCount(), pars);
}

// The columns of the index in its preview: the ink of the picture's rows, taken together, leaves a
// gutter between each two columns, and no entry runs off the picture's right edge.
TEST_F(ReferenceDialogsTest, IndexPreviewShowsItsColumnsSideBySide)
{
    for (const int columns : { 1, 2, 3 }) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        OnModal<TIndexForm>([columns](TIndexForm& form) {
            form.indentedButton->setChecked(true);
            form.headingsBox->setChecked(false);
            form.rightAlignBox->setChecked(false);
            form.columnsBox->setValue(columns);
            const QImage image = form.preview->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
            if (const char* look = std::getenv("VEL_LOOK_DIR"))
                image.save(QStringLiteral("%1/index-preview-%2-columns.png")
                               .arg(QString::fromLocal8Bit(look))
                               .arg(columns));
            // The inked pixel columns of the picture.
            std::vector<bool> inked(size_t(image.width()), false);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        inked[size_t(x)] = true;
            const auto first = std::find(inked.begin(), inked.end(), true);
            ASSERT_NE(first, inked.end()) << "no index drawn";
            const int left = int(first - inked.begin());
            const int right = int(inked.rend() - std::find(inked.rbegin(), inked.rend(), true)) - 1;
            // The gutters: runs of at least 6 blank pixel columns between the first and last ink.
            int gutters = 0;
            int blank = 0;
            for (int x = left; x <= right; ++x) {
                blank = inked[size_t(x)] ? 0 : blank + 1;
                gutters += blank == 6;
            }
            EXPECT_EQ(gutters, columns - 1)
                << "ink from " << left << " to " << right << " of " << image.width();
            EXPECT_LT(right, image.width() - 2) << "the entries run off the picture";
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(cmIndexDialog);
    }
}

// The copy goes behind the selection through the program's own saver and paste, in one undo step.
TEST_F(ReferenceDialogsTest, DuplicateSelectionCopiesItBehindItself)
{
    SetSelection(*doc, 1, 0, 1, 7, ssReplace);
    RunCommand(cmDuplicateSelection);
    // A whole word: smart paste keeps a space between the word and its copy.
    EXPECT_EQ(Text(1), "Section Section 2");
    RunCommand(cmUndo);
    EXPECT_EQ(Text(1), "Section 2");
}

// Each choice shows at once; Cancel puts back the zoom and mode the document had, OK keeps the choice.
TEST_F(ReferenceDialogsTest, ZoomShowsEachChoiceAndCancelRestores)
{
    const int32_t zoom = doc->Zoom;
    const uint8_t mode = doc->ZoomMode;
    OnModal<TZoomForm>([this](TZoomForm& form) {
        form.wholePages->click();
        EXPECT_EQ(doc->ZoomMode, zmWholePage);
        EXPECT_TRUE(form.wholePages->isChecked());
        form.percentEdit->setText(QStringLiteral("150"));
        EXPECT_EQ(doc->ZoomMode, zmPercent);
        EXPECT_EQ(doc->Zoom, 150);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmShowZoomDialog);
    EXPECT_EQ(doc->Zoom, zoom);
    EXPECT_EQ(doc->ZoomMode, mode);

    OnModal<TZoomForm>([](TZoomForm& form) {
        form.zoom75->click();
        // 600 is out of range: OK keeps the dialog open.
        form.percentEdit->setText(QStringLiteral("600"));
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible());
        form.percentEdit->setText(QStringLiteral("75"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmShowZoomDialog);
    EXPECT_EQ(doc->Zoom, 75);
    EXPECT_EQ(doc->ZoomMode, zmPercent);
}

// A fitting mode chosen and cancelled: the status bar shows the zoom and page the document is back at.
TEST_F(ReferenceDialogsTest, ZoomCancelLeavesTheStatusBarRight)
{
    OpenText("pages.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 One\\par\\page Two\\par\\page Three\\par}");
    PaginateToEnd(*doc);
    RunCommandWithArg<cmZoom>(TZoomArg { 120, zmPercent });
    doc->Caret = { 1, 0, 0, 0 };
    main->UpdateBarsNow();
    const TStatusBar& bar = main->StatusBar();
    ASSERT_EQ(bar.CellText(scZoom), QStringLiteral("120%"));
    const QString page = bar.CellText(scPagePosition);
    EXPECT_TRUE(page.contains(QStringLiteral("/3"))) << page.toStdString();
    int32_t fitted = 0;
    OnModal<TZoomForm>([&](TZoomForm& form) {
        form.twoPages->click();
        fitted = doc->Zoom;
        // While the dialog is up, the status bar shows each choice as the document takes it.
        EXPECT_EQ(bar.CellText(scZoom), QString::number(fitted) + QStringLiteral("%"));
        form.percentEdit->setText(QStringLiteral("85"));
        EXPECT_EQ(bar.CellText(scZoom), QStringLiteral("85%"));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmShowZoomDialog);
    EXPECT_NE(fitted, 120);
    EXPECT_EQ(doc->Zoom, 120);
    // What the program's idle work does once the command is over.
    Settle();
    main->UpdateBarsIfRequested();
    EXPECT_EQ(bar.CellText(scZoom), QStringLiteral("120%"));
    EXPECT_EQ(bar.CellText(scPagePosition), page);

    // A fitting mode kept with OK shows its own percentage.
    OnModal<TZoomForm>([](TZoomForm& form) {
        form.wholePages->click();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmShowZoomDialog);
    Settle();
    main->UpdateBarsIfRequested();
    EXPECT_EQ(doc->ZoomMode, zmWholePage);
    EXPECT_EQ(bar.CellText(scZoom), QString::number(doc->Zoom) + QStringLiteral("%"));
}

// "Default..." edits the zoom new documents open at, kept in the settings file as the next start reads
// it; the document's own zoom is not touched. Cancelled there, it changes nothing.
TEST_F(ReferenceDialogsTest, ZoomDefaultButtonSetsTheDefaultZoom)
{
    GetConfigMan().LoadSave().autoSave = 3; // the settings are saved as they change
    GetConfigMan().View().defZoom = 0;
    const fs::path settings = GetSettingsFileName(kSettingsFileName);
    const auto bytes = [&settings] { return fs::exists(settings) ? ReadFileBytes(settings) : std::string(); };
    const std::string before = bytes();
    OnModal<TZoomForm>([&](TZoomForm& form) {
        QTimer::singleShot(0, [&] {
            auto* def = dynamic_cast<TDefZoomForm*>(QApplication::activeModalWidget());
            ASSERT_NE(def, nullptr);
            def->AlwaysBox().setChecked(true);
            def->DlgButtons().Button(dbkCancel)->click();
        });
        form.defaultButton->click();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmShowZoomDialog);
    EXPECT_EQ(GetConfigMan().View().defZoom, 0);
    EXPECT_EQ(bytes(), before) << "nothing was saved";

    const int32_t zoom = doc->Zoom;
    bool defaultShown = false;
    OnModal<TZoomForm>([&](TZoomForm& form) {
        QTimer::singleShot(0, [&] {
            auto* def = dynamic_cast<TDefZoomForm*>(QApplication::activeModalWidget());
            ASSERT_NE(def, nullptr);
            defaultShown = true;
            def->AlwaysBox().setChecked(true);
            def->PercentEdit().setText(QStringLiteral("150"));
            def->DlgButtons().Button(dbkOK)->click();
        });
        EXPECT_FALSE(form.defaultButton->text().isEmpty());
        form.defaultButton->click();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmShowZoomDialog);
    EXPECT_TRUE(defaultShown);
    EXPECT_EQ(GetConfigMan().View().defZoom, 150);
    EXPECT_EQ(doc->Zoom, zoom);
    // The settings as the program reads them at its next start.
    GetConfigMan().View().defZoom = 0;
    ASSERT_TRUE(fs::exists(settings));
    LoadEarlySettings();
    GetConfigMan().LoadAll();
    EXPECT_EQ(GetConfigMan().View().defZoom, 150);
}

} // namespace
} // namespace vel::test
