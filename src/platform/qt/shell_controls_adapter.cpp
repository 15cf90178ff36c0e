#include <QAbstractItemView>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeView>

#include <functional>
#include <utility>

#include "platform/paths.h"
#include "platform/qt/adapter.h"
#include "platform/shell_controls.h"

namespace platform::qt {
namespace {

// The native path of a system folder as Qt names it ("/a/b", the root "/").
QString NativeQ(const std::string& folder) {
  QString q = QString::fromUtf8(ToNativePath(folder));
  while (q.size() > 1 && q.endsWith('/')) q.chop(1);
  return q;
}

// The style's folder and file pictures where the desktop has no icon theme
// (the model alone asks the theme only). Shared by every view, for the run.
QFileIconProvider* IconProvider() {
  static QFileIconProvider* provider = new QFileIconProvider;
  return provider;
}

std::string FromNativeQ(const QString& path) { return FromNativePath(path.toUtf8().toStdString()); }

// Runs `then` once, the first time `view` is shown: a folder view reads its
// folders (and asks the icon theme for their pictures, which costs more than
// the rest of the window's first picture) only when someone can see it.
void WhenFirstShown(QWidget* view, std::function<void()> then) {
  class Watch : public QObject {
   public:
    Watch(QWidget* view, std::function<void()> then) : QObject(view), then_(std::move(then)) {
      view->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
      if (e->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        auto then = std::move(then_);
        deleteLater();
        then();
      }
      return false;
    }

   private:
    std::function<void()> then_;
  };
  if (view->isVisible())
    then();
  else
    new Watch(view, std::move(then));
}

// The folders of the file system in a tree; a click selects one.
class ShellTreeAdapter : public ControlAdapter {
 public:
  ShellTreeAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QTreeView(parent)) {
    auto* view = static_cast<QTreeView*>(Widget());
    model_ = new QFileSystemModel(view);
    model_->setIconProvider(IconProvider());
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    view->setModel(model_);
    view->setHeaderHidden(true);
    for (int col = 1; col < model_->columnCount(); ++col) view->hideColumn(col);
    auto& tree = static_cast<ShellTree&>(c);
    // The folders load and sort in the background: until the user scrolls
    // or clicks, the selected folder is brought into view again as they do.
    auto follow = [this, view] {
      if (follow_ && view->currentIndex().isValid()) view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
    };
    QObject::connect(model_, &QFileSystemModel::directoryLoaded, view, follow);
    QObject::connect(model_, &QAbstractItemModel::layoutChanged, view, follow);
    QObject::connect(view->verticalScrollBar(), &QAbstractSlider::actionTriggered, view, [this] { follow_ = false; });
    QObject::connect(view, &QTreeView::pressed, view, [this] { follow_ = false; });
    QObject::connect(view, &QTreeView::clicked, [this, &tree](const QModelIndex& index) {
      tree.SelectFolder(FromNativeQ(model_->filePath(index)) + "/");
    });
    WhenFirstShown(view, [this, view] {
      model_->setRootPath("/");
      view->setRootIndex(model_->index("/"));
      shown_ = true;
      SyncKind();
    });
  }
  void SyncKind() override {
    if (!shown_) return;
    auto& tree = static_cast<ShellTree&>(GetControl());
    auto* view = static_cast<QTreeView*>(Widget());
    const QModelIndex index = model_->index(NativeQ(tree.Folder()));
    if (!index.isValid()) return;
    view->setCurrentIndex(index);
    view->expand(index);
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    follow_ = true;
  }
 private:
  QFileSystemModel* model_;
  bool follow_ = true;
  bool shown_ = false;
};

// One folder's entries: icons or a list in a list view, the report in a
// tree view with the details; both over one model of the folder.
class ShellListAdapter : public ControlAdapter {
 public:
  ShellListAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QStackedWidget(parent)) {
    auto* stack = static_cast<QStackedWidget*>(Widget());
    model_ = new QFileSystemModel(stack);
    model_->setIconProvider(IconProvider());
    model_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    model_->setReadOnly(true);
    list_ = new QListView(stack);
    list_->setModel(model_);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    details_ = new QTreeView(stack);
    details_->setModel(model_);
    details_->setRootIsDecorated(false);
    details_->setItemsExpandable(false);
    details_->setSortingEnabled(true);
    details_->sortByColumn(0, Qt::AscendingOrder);
    stack->addWidget(list_);
    stack->addWidget(details_);
    auto& shell = static_cast<ShellList&>(c);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(details_)})
      QObject::connect(view, &QAbstractItemView::activated, [this, &shell](const QModelIndex& index) {
        const std::string name = model_->fileName(index).toUtf8().toStdString();
        int i = shell.IndexOfNative(name);
        if (i < 0) {  // made since the list was last read
          shell.Refresh();
          i = shell.IndexOfNative(name);
        }
        shell.OpenItem(i);
      });
    WhenFirstShown(stack, [this] {
      shown_ = true;
      SyncKind();
    });
  }
  void SyncKind() override {
    auto& shell = static_cast<ShellList&>(GetControl());
    auto* stack = static_cast<QStackedWidget*>(Widget());
    const QString folder = NativeQ(shell.Folder());
    if (shown_ && model_->rootPath() != folder) {
      const QModelIndex root = model_->setRootPath(folder);
      list_->setRootIndex(root);
      details_->setRootIndex(root);
    }
    switch (shell.ViewStyle()) {
      case ShellViewStyle::vsIcon:
        list_->setViewMode(QListView::IconMode);
        list_->setIconSize(QSize(32, 32));
        list_->setGridSize(QSize(76, 64));
        list_->setWordWrap(true);
        break;
      case ShellViewStyle::vsSmallIcon:
        list_->setViewMode(QListView::ListMode);
        list_->setFlow(QListView::LeftToRight);
        list_->setWrapping(true);
        list_->setIconSize(QSize(16, 16));
        list_->setGridSize(QSize());
        break;
      case ShellViewStyle::vsList:
      case ShellViewStyle::vsReport:
        list_->setViewMode(QListView::ListMode);
        list_->setFlow(QListView::TopToBottom);
        list_->setWrapping(true);
        list_->setIconSize(QSize(16, 16));
        list_->setGridSize(QSize());
        break;
    }
    stack->setCurrentWidget(shell.ViewStyle() == ShellViewStyle::vsReport ? static_cast<QWidget*>(details_)
                                                                         : static_cast<QWidget*>(list_));
  }
 private:
  QFileSystemModel* model_;
  QListView* list_;
  QTreeView* details_;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeShellTreeAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ShellTreeAdapter>(c, parent);
}

std::unique_ptr<ControlAdapter> MakeShellListAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ShellListAdapter>(c, parent);
}

}  // namespace platform::qt
