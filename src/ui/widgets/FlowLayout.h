// A layout that places its items left to right and starts another row when the next one does not
// fit, so that a narrow panel shows every button of its bar whole.
#pragma once

#include <QLayout>
#include <vector>

namespace vel {

class TFlowLayout final : public QLayout {
public:
    TFlowLayout(QWidget* parent, int gap);
    ~TFlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    // One row when there is room for it.
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // The height the rows take in `rect`; places the items when `place` is set.
    int Arrange(const QRect& rect, bool place) const;
    std::vector<QLayoutItem*> items_;
};

} // namespace vel
