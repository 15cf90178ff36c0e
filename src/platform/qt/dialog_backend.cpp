#include "platform/qt/dialog_backend.h"

#include "platform/print_job.h"

#include <QApplication>
#include <QPageSize>
#include <cmath>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QHBoxLayout>
#include <QCommandLinkButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QDateTime>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>
#include <QGridLayout>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/form.h"
#include "platform/raster_canvas.h"
#include "platform/qt/adapter.h"
#include "platform/qt/form_adapter.h"

namespace platform::qt {

namespace {

// The picture beside a file dialog: the pane paints into a backing image,
// again whenever the selection changes what it shows.
class SidePreviewWidget : public QWidget {
 public:
  SidePreviewWidget(FilePreviewPane& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
    setObjectName("SidePreview");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // the hint follows the cursor
    setFocusPolicy(Qt::ClickFocus);
  }
  void Select(const QString& path) {
    if (pane_.PreviewSelect(FromQ(path))) {
      stale_ = true;
      update();
    }
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    Mouse(FilePreviewPane::PaneMouse::Down, e->button(), e->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Mouse(FilePreviewPane::PaneMouse::Up, e->button(), e->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Mouse(FilePreviewPane::PaneMouse::Move, Qt::NoButton, e->position().toPoint());
  }
  void wheelEvent(QWheelEvent* e) override {
    // Fine-grained wheels send parts of a notch: act per whole notch.
    wheel_ += e->angleDelta().y();
    const QPoint at = e->position().toPoint();
    while (wheel_ >= 120 || wheel_ <= -120) {
      FilePreviewPane::PaneMouse m;
      m.kind = FilePreviewPane::PaneMouse::Wheel;
      m.delta = wheel_ > 0 ? 120 : -120;
      wheel_ -= m.delta;
      m.x = at.x(), m.y = at.y();
      Changed(pane_.PreviewMouse(m));
    }
    e->accept();
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    const std::vector<std::string> items = pane_.PreviewMenu();
    if (items.empty()) return;
    QMenu menu(this);
    for (std::size_t i = 0; i < items.size(); ++i) menu.addAction(CaptionToQ(items[i]))->setData(static_cast<int>(i));
    if (QAction* chosen = menu.exec(e->globalPos())) {
      FilePreviewPane::PaneMouse m;
      m.kind = FilePreviewPane::PaneMouse::Menu;
      m.item = chosen->data().toInt();
      Changed(pane_.PreviewMouse(m));
    }
  }
  void paintEvent(QPaintEvent*) override {
    if (stale_ || image_.size() != size()) {
      image_ = QImage(size(), QImage::Format_RGB32);
      image_.fill(Qt::white);
      RasterCanvas canvas(image_);
      pane_.PreviewPaint(canvas, width(), height());
      stale_ = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, image_);
  }

 private:
  void Mouse(FilePreviewPane::PaneMouse::Kind kind, Qt::MouseButton button, QPoint at) {
    FilePreviewPane::PaneMouse m;
    m.kind = kind;
    m.button = button == Qt::MiddleButton ? MouseButton::mbMiddle
               : button == Qt::RightButton ? MouseButton::mbRight
                                           : MouseButton::mbLeft;
    m.x = at.x(), m.y = at.y();
    Changed(pane_.PreviewMouse(m));
    setToolTip(ToQ(pane_.PreviewHint()));
    setCursor(ToQCursor(pane_.PreviewCursor()));
  }
  void Changed(bool changed) {
    if (!changed) return;
    stale_ = true;
    repaint();  // painted at once, as the pan and zoom go
  }

  FilePreviewPane& pane_;
  QImage image_;
  bool stale_ = true;
  int wheel_ = 0;
};

// Adds the side preview to a file dialog: the dialog grows by the pane's
// room, is centred on the screen, and the pane sits at its right edge.
SidePreviewWidget* AddSidePreview(QFileDialog& dlg, FilePreviewPane& pane) {
  dlg.adjustSize();
  const QSize before = dlg.size();
  const int width = before.width() + FilePreviewPane::kSidePreviewExtra;
  const int height = before.height();
  auto* widget = new SidePreviewWidget(pane, &dlg);
  widget->setFixedSize(FilePreviewPane::kSidePreviewWidth,
                       std::max(height - FilePreviewPane::kSidePreviewShorter, 10));
  if (auto* layout = qobject_cast<QGridLayout*>(dlg.layout()))
    layout->addWidget(widget, 0, layout->columnCount(), layout->rowCount(), 1, Qt::AlignTop);
  dlg.resize(width, height);
  if (QScreen* screen = dlg.screen()) {
    const QRect area = screen->availableGeometry();
    dlg.move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
  }
  pane.PreviewShown(widget->width(), widget->height());
  QObject::connect(&dlg, &QFileDialog::currentChanged, widget, &SidePreviewWidget::Select);
  return widget;
}

// The sizes and dates of a file dialog's list in the program's language:
// Qt's file model writes them in the machine's locale, whatever the
// program speaks.
class ProgramLocaleFiles : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() < kSize || index.column() > kDate)
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale locale;
    if (index.column() == kDate) return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    if (!files->isDir(source))
      return index.column() == kSize ? locale.formattedDataSize(files->size(source))
                                     : QIdentityProxyModel::data(index, role);
    // A folder's kind in Qt's own catalogue (the file model's word for it
    // has no translation there).
    if (index.column() == kType) return QCoreApplication::translate("QFileDialog", "Folder", "All other platforms");
    return QIdentityProxyModel::data(index, role);
  }
  static constexpr int kSize = 1, kType = 2, kDate = 3;
};

// The detail columns of a file dialog wide enough for what they show: at
// least for a long size and date of the program's language, and wider once
// a folder's entries are in and need it (Qt sizes them for English texts).
void FitFileColumns(QFileDialog& dlg) {
  auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree) return;
  QHeaderView* header = tree->header();
  const QFontMetrics fm(tree->font());
  const QLocale locale;
  const int pad = 2 * tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 16;
  auto atLeast = [header](int column, int width) {
    if (header->sectionSize(column) < width) header->resizeSection(column, width);
  };
  atLeast(ProgramLocaleFiles::kSize, fm.horizontalAdvance(locale.formattedDataSize(999'000)) + pad);
  atLeast(ProgramLocaleFiles::kDate,
          fm.horizontalAdvance(locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)),
                                               QLocale::ShortFormat)) +
              pad);
  // The dialog grows, as far as the screen allows, until the list shows
  // every column.
  auto wideEnough = [&dlg, tree, header] {
    const int missing = header->length() - tree->viewport()->width();
    if (missing <= 0 || !dlg.isVisible()) return;
    const QRect area = dlg.screen() ? dlg.screen()->availableGeometry() : QRect();
    QRect g = dlg.geometry();
    const int width = area.isValid() ? std::min(g.width() + missing, area.width()) : g.width() + missing;
    if (width <= g.width()) return;
    g.setLeft(g.left() - (width - g.width()) / 2);  // it stays centred
    g.setWidth(width);
    if (area.isValid() && g.right() > area.right()) g.moveRight(area.right());
    if (area.isValid() && g.left() < area.left()) g.moveLeft(area.left());
    dlg.setGeometry(g);
  };
  // Once the dialog is shown, and again shortly after the list changed (the
  // file model fills in sizes, dates and kinds after it listed a folder).
  auto* fit = new QTimer(tree);
  fit->setSingleShot(true);
  fit->setInterval(30);
  QObject::connect(fit, &QTimer::timeout, tree, [tree, atLeast, wideEnough, pad] {
    const QAbstractItemModel* model = tree->model();
    const QModelIndex root = tree->rootIndex();
    if (!model) return;
    const QFontMetrics fm(tree->font());
    // The texts of the folder's entries (the first few thousand of a huge
    // folder).
    const int rows = std::min(model->rowCount(root), 5000);
    for (int column : {ProgramLocaleFiles::kSize, ProgramLocaleFiles::kType, ProgramLocaleFiles::kDate}) {
      int widest = 0;
      for (int r = 0; r < rows; ++r)
        widest = std::max(widest, fm.horizontalAdvance(model->index(r, column, root).data().toString()));
      if (widest > 0) atLeast(column, widest + pad);
    }
    wideEnough();
  });
  fit->start(0);
  auto* files = dlg.findChild<QFileSystemModel*>();
  if (!files) return;
  auto again = [fit] {
    if (!fit->isActive()) fit->start();
  };
  QObject::connect(files, &QFileSystemModel::directoryLoaded, fit, again);
  QObject::connect(files, &QAbstractItemModel::dataChanged, fit, again);
  QObject::connect(files, &QAbstractItemModel::rowsInserted, fit, again);
}

// A file dialog's list speaks the program's language and fits its columns.
void SpeakTheProgramsLanguage(QFileDialog& dlg) {
  dlg.setProxyModel(new ProgramLocaleFiles(&dlg));
  FitFileColumns(dlg);
}

}  // namespace

QStringList FilterToQt(const std::string& filter) {
  QStringList parts = ToQ(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    out << parts[i] + " (" + patterns + ")";
  }
  return out;
}

int QtDialogBackend::ShowMessageBox(const MessageBoxRequest& r) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(ToQ(r.caption));
  box.setText(ToQ(r.text));
  switch (r.flags & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct B {
    QMessageBox::StandardButton qt;
    int id;
  };
  std::vector<B> buttons;
  switch (r.flags & MB_BUTTONMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  for (const B& b : buttons) box.addButton(b.qt);
  int def = DefaultAnswer(r.flags);
  for (const B& b : buttons)
    if (b.id == def) box.setDefaultButton(b.qt);
  QAbstractButton* abort = nullptr;
  if (!r.abort_caption.empty()) {
    // Esc and the close box keep their meaning (Cancel, else the default);
    // only a click on the extra button answers IDABORT.
    abort = box.addButton(ToQ(r.abort_caption), QMessageBox::ActionRole);
    int escape = def;
    for (const B& b : buttons)
      if (b.id == IDCANCEL) escape = IDCANCEL;
    for (const B& b : buttons)
      if (b.id == escape) box.setEscapeButton(b.qt);
  }
  int pressed = box.exec();
  if (abort && box.clickedButton() == abort) return IDABORT;
  for (const B& b : buttons)
    if (b.qt == pressed) return b.id;
  // The close box: Cancel where there is one, else the default.
  for (const B& b : buttons)
    if (b.id == IDCANCEL) return IDCANCEL;
  return def;
}

void QtDialogBackend::Beep() {
  QApplication::beep();
  FlashStatusBars();
}

int QtDialogBackend::ShowModal(Form& form) { return RunModal(form); }

bool QtDialogBackend::RunFileDialog(FileDialogRequest& r) {
  QFileDialog dlg(QApplication::activeWindow(), ToQ(r.title), ToQ(r.initial_dir));
  dlg.setAcceptMode(r.kind == FileDialogRequest::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(r.kind == FileDialogRequest::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  if (!r.ask_replace) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  SpeakTheProgramsLanguage(dlg);
  QStringList filters = FilterToQt(r.filter);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    if (r.filter_index >= 1 && r.filter_index <= filters.size()) dlg.selectNameFilter(filters[r.filter_index - 1]);
  }
  if (!r.default_ext.empty()) dlg.setDefaultSuffix(ToQ(r.default_ext));
  if (!r.file_name.empty()) dlg.selectFile(ToQ(r.file_name));
  QPlainTextEdit* preview = nullptr;
  if (r.preview) {
    // A read-only pane under the dialog with the first 1024 bytes of the selection.
    preview = new QPlainTextEdit(&dlg);
    preview->setReadOnly(true);
    preview->setFixedHeight(100);
    if (auto* layout = qobject_cast<QGridLayout*>(dlg.layout()))
      layout->addWidget(preview, layout->rowCount(), 0, 1, layout->columnCount());
    QObject::connect(&dlg, &QFileDialog::currentChanged, [preview](const QString& path) {
      preview->clear();
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly)) return;
      QByteArray head = f.read(1024);
      int nul = head.indexOf('\0');
      if (nul >= 0) head.truncate(nul);
      preview->setPlainText(ToQ(head.toStdString()));
    });
  }
  if (r.side_preview) AddSidePreview(dlg, *r.side_preview);
  const bool accepted = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
  if (r.side_preview) r.side_preview->PreviewClosed();
  if (!accepted) return false;
  r.file_name = FromQ(dlg.selectedFiles().front());
  int idx = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
  if (idx >= 0) r.filter_index = idx + 1;
  return true;
}

bool QtDialogBackend::RunFolderDialog(FolderDialogRequest& r) {
  QFileDialog dlg(QApplication::activeWindow(), ToQ(r.title), ToQ(r.folder));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  SpeakTheProgramsLanguage(dlg);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  const QString dir = dlg.selectedFiles().front();
  if (dir.isEmpty()) return false;
  r.folder = FromQ(dir);
  return true;
}

bool QtDialogBackend::RunColorDialog(ColorDialogRequest& r) {
  QColor c = QColorDialog::getColor(ToQColor(r.color), QApplication::activeWindow());
  if (!c.isValid()) return false;
  r.color = static_cast<std::uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
  return true;
}

bool QtDialogBackend::RunFontDialog(FontDialogRequest& r) {
  QFont start(ToQ(r.font.Name));
  if (r.font.Size > 0) start.setPointSize(r.font.Size);
  start.setBold(r.font.Style & fsBold);
  start.setItalic(r.font.Style & fsItalic);
  bool ok = false;
  QFont f = QFontDialog::getFont(&ok, start, QApplication::activeWindow());
  if (!ok) return false;
  r.font.Name = FromQ(f.family());
  r.font.Size = f.pointSize();
  unsigned style = 0;
  if (f.bold()) style |= fsBold;
  if (f.italic()) style |= fsItalic;
  if (f.underline()) style |= fsUnderline;
  if (f.strikeOut()) style |= fsStrikeOut;
  r.font.Style = style;
  return true;
}

bool QtDialogBackend::RunPrintDialog(PrintDialogRequest& r) {
  QPrinter printer;
  printer.setCopyCount(r.copies);
  QPrintDialog dlg(&printer, QApplication::activeWindow());
  if (r.setup_only)
    for (QDialogButtonBox* box : dlg.findChildren<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
  if (dlg.exec() != QDialog::Accepted) return false;
  r.copies = printer.copyCount();
  r.printer = FromQ(printer.printerName());
  // "Print to file" of the dialog: the PDF it names.
  r.output_file = printer.outputFormat() == QPrinter::PdfFormat ? FromQ(printer.outputFileName()) : std::string();
  return true;
}

bool QtDialogBackend::RunTaskDialog(TaskDialogRequest& r) {
  QDialog dlg(QApplication::activeWindow());
  dlg.setWindowTitle(ToQ(r.caption));
  auto* column = new QVBoxLayout(&dlg);
  // The icon beside the instruction (in larger type) and the text.
  auto* head = new QHBoxLayout;
  QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
  switch (r.icon) {
    case tdiInformation: pixmap = QStyle::SP_MessageBoxInformation; break;
    case tdiWarning: pixmap = QStyle::SP_MessageBoxWarning; break;
    case tdiError: pixmap = QStyle::SP_MessageBoxCritical; break;
    case tdiQuestion: pixmap = QStyle::SP_MessageBoxQuestion; break;
    case tdiNone: break;
  }
  if (pixmap != QStyle::SP_CustomBase) {
    auto* icon = new QLabel;
    icon->setObjectName("TaskDialogIcon");
    const int size = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dlg);
    icon->setPixmap(dlg.style()->standardIcon(pixmap, nullptr, &dlg).pixmap(size, size));
    head->addWidget(icon, 0, Qt::AlignTop);
  }
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(ToQ(r.title));
  title->setObjectName("TaskDialogTitle");
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 1.25);
  title->setFont(big);
  title->setWordWrap(true);
  texts->addWidget(title);
  if (!r.text.empty()) {
    auto* text = new QLabel(ToQ(r.text));
    text->setWordWrap(true);
    texts->addWidget(text);
  }
  head->addLayout(texts, 1);
  column->addLayout(head);

  // Each button ends the dialog with its result; Escape and the close box
  // reject it (Cancel).
  std::vector<std::pair<QPushButton*, int>> map;
  r.result = mrCancel;
  auto wire = [&](QPushButton* button, int result) {
    map.emplace_back(button, result);
    QObject::connect(button, &QPushButton::clicked, &dlg, [&dlg, &r, result] {
      r.result = result;
      dlg.accept();
    });
  };
  auto* box = new QDialogButtonBox;
  for (const TaskDialogButton& b : r.buttons) {
    if (r.command_links) {
      auto* link = new QCommandLinkButton(ToQ(b.caption));
      column->addWidget(link);
      wire(link, b.result);
    } else {
      wire(box->addButton(ToQ(b.caption), QDialogButtonBox::AcceptRole), b.result);
    }
  }
  struct C {
    unsigned flag;
    QDialogButtonBox::StandardButton qt;
    int result;
  } commons[] = {{tcbOk, QDialogButtonBox::Ok, mrOk},     {tcbYes, QDialogButtonBox::Yes, mrYes},
                 {tcbNo, QDialogButtonBox::No, mrNo},     {tcbCancel, QDialogButtonBox::Cancel, mrCancel},
                 {tcbRetry, QDialogButtonBox::Retry, mrRetry}, {tcbClose, QDialogButtonBox::Close, mrClose}};
  for (const C& c : commons)
    if (r.common_buttons & c.flag) wire(box->addButton(c.qt), c.result);
  QCheckBox* check = nullptr;
  if (!r.verification_text.empty()) {
    check = new QCheckBox(ToQ(r.verification_text));
    check->setChecked(r.verification_checked);
  }
  auto* foot = new QHBoxLayout;
  if (check) foot->addWidget(check);
  foot->addStretch(1);
  foot->addWidget(box);
  column->addLayout(foot);
  if (box->buttons().isEmpty()) box->hide();

  // The default button: the one of the asked result, else the first.
  QPushButton* chosen = map.empty() ? nullptr : map.front().first;
  for (auto& [button, result] : map)
    if (r.default_button != 0 && result == r.default_button) chosen = button;
  for (auto& [button, result] : map) button->setAutoDefault(button == chosen);
  if (chosen) {
    chosen->setDefault(true);
    chosen->setFocus();
  }
  dlg.exec();
  if (check) r.verification_checked = check->isChecked();
  return r.result != mrCancel;
}

bool QtDialogBackend::RunInputQuery(InputQueryRequest& r) {
  QInputDialog dlg(QApplication::activeWindow());
  dlg.setWindowTitle(ToQ(r.caption));
  dlg.setLabelText(ToQ(r.prompt));
  dlg.setTextValue(ToQ(r.value));
  if (auto* edit = dlg.findChild<QLineEdit*>()) {
    edit->setMaxLength(255);
    edit->selectAll();
  }
  if (r.placed) {
    dlg.adjustSize();
    Form probe;
    probe.SetBounds(0, 0, dlg.width(), dlg.height());
    probe.PlaceAt(r.position);
    dlg.move(probe.Left(), probe.Top());
  }
  if (!r.abort_caption.empty()) {
    // One more button beside OK and Cancel, which rejects the box as aborted.
    // The dialog lays out its buttons when it is first measured.
    (void)dlg.sizeHint();
    if (auto* box = dlg.findChild<QDialogButtonBox*>()) {
      QPushButton* abort = box->addButton(ToQ(r.abort_caption), QDialogButtonBox::ActionRole);
      QObject::connect(abort, &QPushButton::clicked, &dlg, [&dlg, &r] {
        r.aborted = true;
        dlg.reject();
      });
    }
  }
  if (dlg.exec() != QDialog::Accepted) return false;
  r.value = FromQ(dlg.textValue()).substr(0, 255);
  return true;
}

bool QtDialogBackend::RunPrintJob(const PrintJobRequest& job) {
  if (!job.output_file.empty()) {
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(ToQ(job.output_file));
    file.setDocName(ToQ(job.title));
    file.setCopyCount(job.copies);
    file.setFullPage(true);
    return RunPrintJobOn(job, file) >= 0;
  }
  if (QPrinterInfo::availablePrinterNames().isEmpty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  if (!job.printer.empty()) {
    // A printer chosen in the setup dialog that has gone away since fails
    // the job rather than printing somewhere else.
    if (!QPrinterInfo::availablePrinterNames().contains(ToQ(job.printer))) return false;
    printer.setPrinterName(ToQ(job.printer));
  }
  printer.setDocName(ToQ(job.title));
  printer.setCopyCount(job.copies);
  printer.setFullPage(true);
  return RunPrintJobOn(job, printer) >= 0;
}

bool QtDialogBackend::DescribePrinter(const std::string& printer, PrinterDescription& out) {
  const QPrinterInfo info = printer.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(ToQ(printer));
  if (info.isNull()) return false;
  out.name = FromQ(info.printerName());
  out.papers.clear();
  // Qt keeps the Windows paper numbers of its page sizes.
  for (const QPageSize& size : info.supportedPageSizes()) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    out.papers.push_back({size.windowsId(), FromQ(size.name()), static_cast<int>(std::lround(mm.width() * 10)),
                          static_cast<int>(std::lround(mm.height() * 10))});
  }
  out.papers_read = !out.papers.empty();
  return true;
}

}  // namespace platform::qt
