// The registry of what the layers keep about a document: one object per state type, made on first
// use, freed with the document or the window that holds it.
#include "document/doc/DocExtensions.h"

#include "document/doc/Doc.h"
#include "support/EngineFixture.h"
#include "support/FakeDocServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

struct TCounter {
    int Value = 0;
};

// Writes its name into a log when it is freed.
struct TLogged {
    std::vector<std::string>* Log = nullptr;
    std::string Name;
    ~TLogged()
    {
        if (Log)
            Log->push_back(Name);
    }
};
struct TFirst : TLogged { };
struct TSecond : TLogged { };

// Asks its registry for another state while it is freed, as a state whose end tidies up may.
struct TAsksOnItsWayOut {
    TDocExtensions* Registry = nullptr;
    ~TAsksOnItsWayOut()
    {
        if (Registry)
            Registry->Get<TCounter>().Value = 1;
    }
};

TEST(DocExtensions, EachTypeHasOneObjectMadeOnFirstUse)
{
    TDocExtensions extensions;
    EXPECT_EQ(extensions.Find<TCounter>(), nullptr);
    TCounter& counter = extensions.Get<TCounter>();
    counter.Value = 7;
    EXPECT_EQ(&extensions.Get<TCounter>(), &counter);
    EXPECT_EQ(extensions.Find<TCounter>(), &counter);
    EXPECT_EQ(extensions.Find<TFirst>(), nullptr) << "another type has a slot of its own";
    EXPECT_EQ(extensions.Count(), 1u);

    extensions.Drop<TCounter>();
    EXPECT_EQ(extensions.Find<TCounter>(), nullptr);
    EXPECT_EQ(extensions.Count(), 0u);
    EXPECT_EQ(extensions.Get<TCounter>().Value, 0) << "a dropped state comes back fresh";
}

TEST(DocExtensions, ClearFreesTheNewestFirstAndWhatTheirEndsMake)
{
    const size_t before = TDocExtensions::LiveCount();
    std::vector<std::string> log;
    TDocExtensions extensions;
    TFirst& first = extensions.Get<TFirst>();
    first.Log = &log;
    first.Name = "first";
    extensions.Get<TAsksOnItsWayOut>().Registry = &extensions;
    TSecond& second = extensions.Get<TSecond>();
    second.Log = &log;
    second.Name = "second";
    EXPECT_EQ(TDocExtensions::LiveCount(), before + 3);

    extensions.Clear();
    EXPECT_EQ(log, (std::vector<std::string> { "second", "first" }));
    EXPECT_EQ(extensions.Find<TCounter>(), nullptr) << "the state made while the others were freed goes too";
    EXPECT_EQ(extensions.Count(), 0u);
    EXPECT_EQ(TDocExtensions::LiveCount(), before);
}

class DocExtensionsOfADocument : public test::EngineTest {
protected:
    TFakeDocServices services;
};

TEST_F(DocExtensionsOfADocument, GoWithTheDocumentAndItsWindow)
{
    const size_t before = TDocExtensions::LiveCount();
    auto doc = NewDocWithForm();
    ASSERT_NE(doc->Form, nullptr);
    const TDoc& seen = *doc;
    seen.Extension<TCounter>().Value = 3;
    doc->Form->Extensions().Get<TCounter>().Value = 4;
    EXPECT_EQ(doc->FindExtension<TCounter>()->Value, 3) << "a const document hands out the same state";
    EXPECT_EQ(doc->Form->Extensions().Find<TCounter>()->Value, 4) << "the window keeps its own";
    EXPECT_GE(TDocExtensions::LiveCount(), before + 2);

    doc.reset();
    EXPECT_EQ(TDocExtensions::LiveCount(), before);
    EXPECT_EQ(NewDocWithoutForm()->FindExtension<TCounter>(), nullptr)
        << "a later document starts with nothing of an earlier one";
}

} // namespace
} // namespace vel
