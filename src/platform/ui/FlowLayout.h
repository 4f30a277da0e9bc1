#pragma once

#include <QLayout>
#include <QList>

namespace vexa {

// A layout that sets its items left to right and starts a new row when the next one would not fit the width,
// so a band of buttons stays whole on a narrow screen instead of running off its edge. Its height follows
// its width (heightForWidth).
class FlowLayout : public QLayout {
  public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 4);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    int rows() const { return rows_; } // rows of the last arrangement

  private:
    int arrange(const QRect& rect, bool apply) const; // the height the items take
    QList<QLayoutItem*> items_;
    mutable int rows_ = 0;
};

} // namespace vexa
