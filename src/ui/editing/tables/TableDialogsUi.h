// The table dialogs as the table commands open them, installed once for the program's main window.
#pragma once

#include "commands/handlers/TableHandlers.h"

class QWidget;

namespace vel {

class TQtTableDialogs final : public ITableDialogs {
public:
    bool InsertTable(TDoc& doc, TInsertTableArgs& args) override;
    bool InsertCells(bool& shiftDown) override;
    bool DeleteCells(bool& shiftLeft) override;
    bool SplitCells(TDoc& doc, int32_t& columns, int32_t& rows) override;
    bool SortRows(TDoc& doc, TSortRowsSettings& settings) override;
    bool TableToText(char16_t& separator) override;
    bool TableProperties(TDoc& doc, TTablePropsModel& model) override;
    void EditDefaultTable() override;
};

void InstallTableCommandUi(QWidget& parent);

} // namespace vel
