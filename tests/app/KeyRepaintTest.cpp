// A typed key repaints the document window once: the view takes one paint for the key (with its
// caret), not a second one for the same change.
#include "app/DocWindowFixture.h"

#include <QEvent>
#include <QObject>

namespace vel {
namespace {

// Counts the paints a widget takes.
class TPaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

class KeyRepaintTest : public test::DocWindowTest { };

TEST_F(KeyRepaintTest, EachTypedKeyPaintsTheViewOnce)
{
    OpenText("keys.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\f0\\fs24 Some text.\\par}");
    Key(Qt::Key_End);
    Settle();
    TPaintCounter counter;
    form->View().installEventFilter(&counter);
    for (const char* key : { "a", "b", "c" }) {
        counter.paints = 0;
        Type(key);
        Settle();
        EXPECT_EQ(counter.paints, 1) << "key " << key;
        EXPECT_TRUE(form->View().CaretVisible()) << "the caret shows after key " << key;
    }
    EXPECT_EQ(Text(0), "Some text.abc");
    form->View().removeEventFilter(&counter);
}

} // namespace
} // namespace vel
