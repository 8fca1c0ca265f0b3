/*
 * Draws each rule of the list as a tick box and three texts in columns, and toggles the rule when
 * its box is clicked. The delegate does both: it reads the tick and the text from the model, and a
 * click writes the new check state back there. The delegate and TextLeft rely on the same
 * indicator width and the same 2-pixel gap, so the box, its click area and the text start must be
 * changed together.
 */
#include "app/gui/rule_list_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/gui/binder.h"
#include "app/window/rule_row_layout.h"

namespace quillet::gui {
namespace {

class RuleRowDelegate : public QStyledItemDelegate {
 public:
  explicit RuleRowDelegate(RuleListWidget* list) : QStyledItemDelegate(list), list_(list) {}

  // RepCheckListBoxDrawItem: the tick box as the style draws it, then the three texts.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    // The base class's paint is not called, so the background and the selection colour have to be
    // filled in here.
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));

    QStyleOptionButton tick;
    tick.rect = CheckRect(option);
    tick.state = QStyle::State_Enabled |
                 (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    list_->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &tick, painter, list_);

    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    StringList rows;
    // The columns depend on the texts of the whole list, not just of this row; measured alone,
    // each row would put its arrow at a different x.
    for (int i = 0; i < list_->count(); ++i) rows.push_back(FromQ(list_->item(i)->text()));
    const RuleRowColumns columns = RuleColumns(rows, option.rect.left() + list_->TextLeft(),
                                               [&](TextView text) { return metrics.horizontalAdvance(ToQ(text)); });
    const RuleRowTexts texts = RuleRowTextsOf(FromQ(index.data().toString()));
    const int top = RuleTextTop(option.rect.top());
    // Starts at x 0 because the column positions already include the row's left edge; adding it
    // here would count it twice.
    const QRect line(0, top, option.rect.width(), metrics.height());
    painter->drawText(line.translated(columns.search, 0), Qt::AlignLeft | Qt::TextSingleLine, ToQ(texts.search));
    painter->drawText(line.translated(columns.arrow, 0), Qt::AlignLeft | Qt::TextSingleLine, ToQ(texts.arrow));
    painter->drawText(line.translated(columns.replacement, 0), Qt::AlignLeft | Qt::TextSingleLine,
                      ToQ(texts.replacement));
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // One height for every row: Japanese text comes from a fallback font of its own height.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A line spacing of 15 gives 15 * 4 / 3 + 4 = 24 pixels, unless the style asks for more.
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).lineSpacing() * 4 / 3 + 4));
    return size;
  }

  // A click on the tick box toggles the rule.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (CheckRect(option).contains(mouse->position().toPoint())) {
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The model stores the new state and its change notice repaints the row; nothing is kept
        // in the delegate.
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
      }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A double click on the box is consumed here, so it does not go on to the base class; its
      // two releases each toggle the tick above.
      if (CheckRect(option).contains(mouse->position().toPoint())) return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }

 private:
  // Painting and hit testing both use this rectangle, so the box reacts exactly where it is drawn.
  // In a row 24 high, a box of 16 starts 4 pixels below the top.
  QRect CheckRect(const QStyleOptionViewItem& option) const {
    const int size = list_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list_);
    return QRect(option.rect.left() + 2, option.rect.top() + (option.rect.height() - size) / 2, size, size);
  }

  RuleListWidget* list_;
};

}  // namespace

RuleListWidget::RuleListWidget(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The view takes one row's size for all, which holds because the delegate gives them the same
  // height.
  setUniformItemSizes(true);
  // The view does not own its delegate; the list is passed as its parent so that it is deleted
  // with the list.
  setItemDelegate(new RuleRowDelegate(this));
}

int RuleListWidget::TextLeft() const { return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 2; }

}  // namespace quillet::gui
