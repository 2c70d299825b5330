// A fixture for XML tests: the engine is up, the attribute pools are open and the reader and writer
// options are back to their defaults after every test.
#pragma once

#include "containers/xml/Xml.h"
#include "platform/Memory.h"
#include "support/EngineFixture.h"

#include <string>
#include <string_view>

namespace vel::test {

class XmlTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        OpenXMLPools();
    }
    void TearDown() override
    {
        XMLTrimText = XMLOdtWhitespace = XMLMixedContent = XMLIndent = false;
        CloseXMLPools();
        EngineTest::TearDown();
    }

    static TXmlTree Parse(std::string_view xml)
    {
        return TXmlTree(ParseXML({ reinterpret_cast<const uint8_t*>(xml.data()), xml.size() }));
    }

    static std::string Write(TXML* root, std::string_view header = {})
    {
        auto block = TXML::SaveDocument(root, header, 0, xsfToMemory);
        return std::string(reinterpret_cast<const char*>(block->Data()), block->Size());
    }

    static std::u16string Attr(const TXML* node, std::string_view name)
    {
        std::u16string value = u"<missing>";
        node->GetAttrW(name, value);
        return value;
    }
};

} // namespace vel::test
