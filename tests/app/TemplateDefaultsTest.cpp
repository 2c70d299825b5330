// The places that change what new documents start with, in the program's main window: the Options
// dialog's default-format buttons edit the template of the chosen kind and write it on OK only, and
// Quick Personalization's typeface and size show on a document of their own and go into the default
// template on Finish only. The template is read back through the load method.
#include "app/DocWindowFixture.h"
#include "document/model/Par.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/WaitUntil.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/formatting/ParFormatForm.h"
#include "ui/editing/sections/SectionForms.h"
#include "ui/services/settings/OptionsForm.h"
#include "ui/services/settings/PersonalizeForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace vel::test {
namespace {

class TemplateDefaultsTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("Text.rtf", "{\\rtf1\\ansi Some text\\par}");
        ASSERT_TRUE(TDocDispatcher::EnsureTemplatesFolder());
        normal = TDocDispatcher::GetTemplatesFolder() / "Normal.rtf";
        fs::remove(normal);
    }
    // Works the first modal dialog of the type once it shows.
    template <typename T> static void WhenShown(std::function<void(T&)> work)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            work(*form);
        });
        timer->start();
    }
    static void Edit(QLineEdit* edit, const char* text)
    {
        edit->setText(QString::fromUtf8(text));
        Q_EMIT edit->textEdited(edit->text());
    }
    std::unique_ptr<TDoc> ReadNormal() const
    {
        std::unique_ptr<TDoc> read = NewDocWithoutForm();
        TDocOpeningOptions opening;
        opening.Format = 7;
        opening.FileName = normal;
        EXPECT_TRUE(LoadDocument(*read, opening));
        return read;
    }
    std::string NormalBytes() const
    {
        std::string bytes;
        std::error_code ec;
        ReadFileBytes(normal, bytes, ec);
        return bytes;
    }
    fs::path normal;
};

// Options > General, defaults for formatted documents: the font and paragraph buttons edit the
// template; OK writes it, the open document is untouched; Cancel after another change leaves the
// file byte for byte.
TEST_F(TemplateDefaultsTest, OptionsDefaultButtonsWriteTheTemplateOnOkOnly)
{
    const std::string text = Text(0);
    WhenShown<TOptionsForm6>([](TOptionsForm6& form) {
        form.DocFmtDefCmbBx().setCurrentIndex(0);
        // The dialogs edit the template itself: they offer no "Default..." that would write it
        // apart from the Options dialog.
        WhenShown<TFontFormatForm>([](TFontFormatForm& font) {
            EXPECT_FALSE(font.defaultButton->isVisible());
            Edit(font.sizeEdit, "15");
            font.DlgButtons().Button(dbkOK)->click();
        });
        form.findChild<QPushButton*>(QStringLiteral("DefFontBtn"))->click();
        WhenShown<TParFormatForm>([](TParFormatForm& par) {
            EXPECT_FALSE(par.defaultButton->isVisible());
            Edit(par.beforeEdit, "9");
            par.DlgButtons().Button(dbkOK)->click();
        });
        form.findChild<QPushButton*>(QStringLiteral("DefParBtn"))->click();
        WhenShown<TPageSetupForm>([](TPageSetupForm& page) {
            EXPECT_FALSE(page.defaultBtn->isVisible());
            page.DlgButtons().Button(dbkCancel)->click();
        });
        form.findChild<QPushButton*>(QStringLiteral("DefPageBtn"))->click();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmChangeSettings);
    Settle();
    ASSERT_TRUE(fs::exists(normal));
    {
        std::unique_ptr<TDoc> read = ReadNormal();
        ASSERT_GT(read->ParCount(), 0);
        EXPECT_EQ(read->ParAt(0)->CharFormatAt(0)[csSize], 30);
        EXPECT_EQ(read->ParAt(0)->Format.Get(ppSpaceBefore), 180);
    }
    EXPECT_EQ(Text(0), text);
    EXPECT_NE(doc->ParAt(0)->CharFormatAt(0)[csSize], 30);

    const std::string bytes = NormalBytes();
    WhenShown<TOptionsForm6>([](TOptionsForm6& form) {
        WhenShown<TFontFormatForm>([](TFontFormatForm& font) {
            Edit(font.sizeEdit, "20");
            font.DlgButtons().Button(dbkOK)->click();
        });
        form.findChild<QPushButton*>(QStringLiteral("DefFontBtn"))->click();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmChangeSettings);
    Settle();
    EXPECT_EQ(NormalBytes(), bytes);
}

// Quick Personalization: the typeface and size show on the wizard's own sample document at once;
// Cancel leaves the template alone, Finish writes them into it and closes the sample document.
TEST_F(TemplateDefaultsTest, PersonalizationFontGoesIntoTheTemplateOnFinish)
{
    messages.defaultAnswer = { mrYes, false };
    const auto pickSize = [](TPersonalizeForm2& form, int halfPoints) {
        EXPECT_EQ(form.CurrentStep(), TPersonalizeForm2::psDocumentText);
        const int index = form.SizeBox().findData(halfPoints);
        ASSERT_GE(index, 0);
        form.SizeBox().setCurrentIndex(index);
        Q_EMIT form.SizeBox().activated(index);
    };
    WhenShown<TPersonalizeForm2>([&](TPersonalizeForm2& form) {
        pickSize(form, 28);
        ASSERT_EQ(form.DemoDocuments().size(), 1u);
        TDoc& sample = *form.DemoDocuments().front();
        // The sample is typed a character at a time, in the chosen size.
        const auto typed = [&sample] {
            const TPar* par = sample.ParAt(0);
            if (!par)
                return std::string();
            const TParText text(*par);
            return Utf16ToUtf8(std::u16string(text.Data(), size_t(par->CharCount - 1)));
        };
        ASSERT_TRUE(WaitUntil([&] { return typed().size() >= 5; })) << typed();
        EXPECT_EQ(std::string("Lorem ipsum dolor sit amet").rfind(typed().substr(0, 5), 0), 0u) << typed();
        EXPECT_EQ(sample.ParAt(0)->CharFormatAt(3)[csSize], 28);
        // The next step takes the sample away.
        form.NextBtn().click();
        EXPECT_EQ(typed(), "");
        form.BackBtn().click();
        form.CancelBtn().click();
    });
    RunCommand(cmQuickPersonalization);
    Settle();
    EXPECT_FALSE(fs::exists(normal));
    EXPECT_EQ(dispatcher->OpenDocs().size(), 1u);

    WhenShown<TPersonalizeForm2>([&](TPersonalizeForm2& form) {
        pickSize(form, 32);
        while (form.CurrentStep() != TPersonalizeForm2::psBackups)
            form.NextBtn().click();
        form.NextBtn().click();
    });
    RunCommand(cmQuickPersonalization);
    Settle();
    ASSERT_TRUE(fs::exists(normal));
    std::unique_ptr<TDoc> read = ReadNormal();
    EXPECT_EQ(read->ParAt(0)->CharFormatAt(0)[csSize], 32);
    EXPECT_EQ(dispatcher->OpenDocs().size(), 1u);
}

} // namespace
} // namespace vel::test
