#pragma once

#include <QLayout>
#include <memory>
#include <vector>

// Lays its items out left to right at their preferred sizes and starts a new row where the next one would not
// fit, so that a strip of controls narrower than its controls shows them all on more rows instead of pressing
// them over each other. Its height follows from the width it gets (heightForWidth).
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(int spacing = 6);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The widest item: narrower than that nothing fits.
  QSize minimumSize() const override;
  // Every item on one row.
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in rect when place is set; returns the height they take.
  int Arrange(const QRect& rect, bool place) const;

  std::vector<std::unique_ptr<QLayoutItem>> items_;
};
