/*
 * Prints, previews and saves the main view's trace windows from the File menu. The printed page,
 * the preview and the saved file show the same picture: Content gathers what the view shows at
 * that moment, and figure_ paints it, on a page through PrintOn or into a file through FigureFile.
 * The three printing commands share one printer_, so what the setup dialog changes holds for the
 * next print or preview. The Qt dialogs opened here run with the view's refresh timer stopped.
 */
#include "app/ui/view/FigureCommands.h"

#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/ui/view/CQuarbelView.h"
#include "app/ui/view/FigureFile.h"
#include "base/HostPort.h"
#include "base/ui/FrameInterface.h"

FigureCommands::FigureCommands(FrameInterface& frame, CQuarbelView& view, std::function<QString()> fileName)
    : QObject(&view),
      frame_(frame),
      view_(view),
      fileName_(std::move(fileName)),
      figure_(view.Core().Context().host, view.Core().Context().settings),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  MainViewContext& context = view_.Core().Context();
  figure_.SetLiveDisplay(&context.acquisition, &context.buffers);
  frame_.ConnectCommand("File", "&Print...", [this] { Print(); });
  frame_.ConnectCommand("File", "Print Pre&view", [this] { PrintPreview(); });
  frame_.ConnectCommand("File", "P&rint Setup...", [this] { PrintSetup(); });
  frame_.ConnectCommand("File", kSaveFigureEntry, [this] { SaveViewAsFigure(); });
}

FigureCommands::~FigureCommands() = default;

FigureContent FigureCommands::Content() const {
  MainViewCore& core = view_.Core();
  const TraceDisplay& display = core.Display();
  FigureContent content;
  // Calling an empty std::function throws, so without a name source the caption's file name is an
  // empty string.
  content.fileName = fileName_ ? fileName_() : QString();
  content.viewSize = view_.size();
  content.displayedChannels = display.DisplayedChannels();
  content.liveDisplay = &display;
  // File, series and sweep are set together or not at all. The file and display pointers own
  // nothing, so PrintOn and SaveFigure build the content afresh for each painting instead of
  // keeping it.
  if (display.Shown().Any() && core.Context().currentFile != nullptr) {
    content.file = core.Context().currentFile.get();
    content.series = display.Shown().series;
    content.sweep = display.Shown().sweep;
  }
  return content;
}

bool FigureCommands::PrintOn(QPrinter& printer) const {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The painter's origin already lies at the corner of the printable area, so only the size of
  // this rectangle is used; its offset would shift the drawing by the margins a second time.
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const bool drawn = figure_.Paint(painter, QRectF(QPointF(0, 0), page.size()), Content());
  // end() stands first so that it runs even when nothing was drawn, and its own failure also
  // counts.
  return painter.end() && drawn;
}

QString FigureCommands::SaveFigure(const QString& path, int dpi) const {
  return FigureFile::Save(figure_, Content(), path, dpi);
}

void FigureCommands::Print() {
  HostPort& host = view_.Core().Context().host;
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    // No printer installed: the page goes into a PDF file instead.
    FileChoiceRequest request{"Print to PDF file", "", "pdf", "PDF files (*.pdf)"};
    const auto path = host.ChooseFileToSave(request);
    if (!path) return;
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(*path));
  } else {
    QPrintDialog dialog(printer_.get(), &frame_.Window());
    bool accepted = false;
    view_.WithoutRefreshTimer([&] { accepted = dialog.exec() == QDialog::Accepted; });
    if (!accepted) return;
  }
  if (!PrintOn(*printer_)) host.Sorry("The view could not be printed.");
}

void FigureCommands::PrintPreview() {
  QPrintPreviewDialog dialog(printer_.get(), &frame_.Window());
  // The preview asks for its page through this signal, again whenever its settings change, so the
  // content is gathered anew for each request.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintOn(*printer); });
  view_.WithoutRefreshTimer([&] { dialog.exec(); });
}

void FigureCommands::PrintSetup() {
  QPageSetupDialog dialog(printer_.get(), &frame_.Window());
  view_.WithoutRefreshTimer([&] { dialog.exec(); });
}

void FigureCommands::SaveViewAsFigure() {
  HostPort& host = view_.Core().Context().host;
  FileChoiceRequest request{"Save view as figure", "", "png",
                            "PNG image (*.png);;PDF document (*.pdf);;SVG drawing (*.svg)"};
  const auto path = host.ChooseFileToSave(request);
  if (!path) return;
  const QString file = QString::fromStdString(*path);
  int dpi = 300;
  if (FigureFile::FormatOf(file) == FigureFile::Format::Png) {
    const auto value = host.PromptValue("Resolution of the image (dots per inch)", 300.0);
    if (!value) return;
    // The cast drops the fraction: 9.9 becomes 9, which FigureFile::Save then refuses. The range
    // is checked there, not here.
    dpi = static_cast<int>(*value);
  }
  const QString error = SaveFigure(file, dpi);
  if (!error.isEmpty()) host.Sorry(error.toStdString());
}
