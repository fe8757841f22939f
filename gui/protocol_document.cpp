#include "gui/protocol_document.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>

#include "gui/table_chart.h"
#include "report/table_export.h"

namespace lot5::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The document's name, in its page footers and its PDF title.
constexpr const char* kDocumentName = "Протокол тарировки";

// The table's headings: the point's number, then the protocol's columns.
std::array<QString, 4> TableHeadings() {
  // The order matches the column widths and the cells that Table passes to TableRow.
  return {"№", Q(kProtocolVolume) + ", л", Q(kProtocolLevelCode), Q(kProtocolFrequency)};
}

QFont DocFont(double points, bool bold = false) {
  QFont f("DejaVu Sans");
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// One pass over the document: counts the pages without a painter, draws them with one.
class ProtocolLayout {
 public:
  ProtocolLayout(QPagedPaintDevice& device, QPainter* painter, const TProtocolContent& content,
                 int pageCount)
      : dev_(device), p_(painter), c_(content), pageCount_(pageCount) {
    // Mm converts with this value, so it has to be set before the bottom limit is computed.
    dpi_ = device.logicalDpiY();
    width_ = device.width();
    bottom_ = device.height() - Mm(10);  // room for the page footer
  }

  // The curves come before the table, so the signatures follow its last rows: the signed page
  // holds the data it signs.
  int Run() {
    Heading();
    Fields();
    Curves();
    Table();
    Signatures();
    Footer();
    return page_;
  }

 private:
  // Millimetres to device units: at 300 dpi, 10 mm gives 10 * 300 / 25.4, about 118.
  double Mm(double mm) const { return mm * dpi_ / 25.4; }
  double LineHeight(const QFont& f) const { return QFontMetricsF(f, &dev_).lineSpacing(); }
  double TextWidth(const QFont& f, const QString& s) const {
    return QFontMetricsF(f, &dev_).horizontalAdvance(s);
  }

  // `f`, made smaller where `s` would not fit `width`: the edits take 30 characters, and a
  // long value printed smaller beats one cut off at the page's edge.
  QFont Fitting(QFont f, const QString& s, double width) const {
    while (TextWidth(f, s) > width && f.pointSizeF() > 4) f.setPointSizeF(f.pointSizeF() * 0.95);
    // Either the first size that fits or, for very long text, the first one not above 4 points,
    // where shrinking stops. Starting at 11 points the sizes tried are 11, 10.45, 9.93 and so on.
    return f;
  }

  void Text(const QRectF& r, const QFont& f, const QString& s, int flags) {
    // The counting run ends here. The cursor is moved by the callers, never by this method, so
    // both runs advance alike.
    if (!p_) return;
    p_->setFont(f);
    p_->setPen(Qt::black);
    p_->drawText(r, flags, s);
  }

  // Starts a new page when `height` does not fit below the cursor.
  void Ensure(double height) {
    if (y_ + height > bottom_) NewPage();
  }

  void NewPage() {
    // The footer belongs to the page being left, so it is drawn before the device and the page
    // number move on.
    Footer();
    if (p_) dev_.newPage();
    ++page_;
    y_ = 0;
    // A page begun in the middle of the table repeats the headings. TableRow does not call Ensure,
    // so this cannot start yet another page.
    if (inTable_) {
      Text(QRectF(0, y_, width_, LineHeight(body_)), body_, Q(kProtocolTable) + " (продолжение)",
           Qt::AlignLeft | Qt::AlignVCenter);
      y_ += LineHeight(body_) * 1.3;
      TableRow(TableHeadings(), true);
    }
  }

  void Footer() {
    const QString regNumber = Q(c_.RegistrationNumber);
    QString text = kDocumentName;
    if (!regNumber.isEmpty()) text += ", гос. номер " + regNumber;
    // The numbers are filled in before the text is appended, so a percent sign in the registration
    // number is not taken for a placeholder. The total is 0 in the counting run, where nothing is
    // drawn.
    text += QString(". Страница %1 из %2").arg(page_).arg(pageCount_);
    const QFont f = DocFont(8);
    Text(QRectF(0, dev_.height() - LineHeight(f), width_, LineHeight(f)), f, text,
         Qt::AlignHCenter | Qt::AlignBottom);
  }

  void Heading() {
    const QFont title = DocFont(16, true), sub = DocFont(12);
    Text(QRectF(0, y_, width_, LineHeight(title)), title, Q(kProtocolTitle), Qt::AlignHCenter);
    y_ += LineHeight(title);
    Text(QRectF(0, y_, width_, LineHeight(sub)), sub, Q(kProtocolSubtitle), Qt::AlignHCenter);
    y_ += LineHeight(sub) + Mm(6);
  }

  void Fields() {
    const std::pair<QString, QString> fields[] = {
        {Q(kProtocolDate), Q(ProtocolDateText(c_))},
        {Q(kProtocolSensorId), Q(ProtocolIdText(c_))},
        {Q(kProtocolSeal), Q(c_.Seal)},
        {Q(kProtocolCompany), Q(c_.Company)},
        {Q(kProtocolVehicle), Q(c_.Vehicle)},
        {Q(kProtocolRegistrationNumber), Q(c_.RegistrationNumber)},
        {Q(kProtocolLength), Q(ProtocolLengthText(c_))},
        {Q(kProtocolStep), Q(ProtocolStepText(c_))},
    };
    // The widest label sets one common left edge for all values.
    double labelWidth = 0;
    for (const auto& [label, value] : fields)
      labelWidth = std::max(labelWidth, TextWidth(body_, label));
    const double valueX = labelWidth + Mm(6);
    const double h = LineHeight(body_) * 1.25;
    for (const auto& [label, value] : fields) {
      Text(QRectF(0, y_, labelWidth, h), body_, label, Qt::AlignLeft | Qt::AlignVCenter);
      Text(QRectF(valueX, y_, width_ - valueX, h), Fitting(bold_, value, width_ - valueX), value,
           Qt::AlignLeft | Qt::AlignVCenter);
      y_ += h;
    }
    y_ += Mm(6);
  }

  // Column widths of the table: point number, volume, level code, frequency.
  static constexpr double kColumnsMm[4] = {14, 32, 32, 32};

  void TableRow(const std::array<QString, 4>& cells, bool heading) {
    const QFont& f = heading ? tableHeading_ : table_;
    const double h = LineHeight(f) * 1.45;
    double total = 0;
    for (double w : kColumnsMm) total += Mm(w);
    // Centres the table: the columns add up to 110 mm, so on a 175 mm wide print area it starts at
    // 32.5 mm.
    double x = (width_ - total) / 2;
    if (p_) {
      p_->setPen(QPen(Qt::black, Mm(0.25)));
      if (heading) p_->fillRect(QRectF(x, y_, total, h), QColor(225, 225, 225));
    }
    for (int i = 0; i < 4; ++i) {
      const QRectF cell(x, y_, Mm(kColumnsMm[i]), h);
      if (p_) {
        p_->setPen(QPen(Qt::black, Mm(0.25)));
        p_->drawRect(cell);
      }
      Text(cell.adjusted(Mm(1.5), 0, -Mm(1.5), 0), f, cells[i],
           (heading ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
      x += Mm(kColumnsMm[i]);
    }
    y_ += h;
  }

  // The rows that always share their page with the signatures (all of a shorter table).
  static constexpr size_t kRowsWithSignatures = 3;
  double GapAfterTable() const { return Mm(8); }
  double SignatureLineHeight() const { return LineHeight(body_) * 2.2; }
  double SignaturesHeight() const { return GapAfterTable() + 2 * SignatureLineHeight(); }

  void Table() {
    const double caption = LineHeight(bold_) * 1.3;
    const double rowHeight = LineHeight(table_) * 1.45;
    const double headingHeight = LineHeight(tableHeading_) * 1.45;
    const size_t n = c_.Rows.size();
    const size_t keptFrom = n > kRowsWithSignatures ? n - kRowsWithSignatures : 0;
    // Room for the last rows and the signatures below them, from the row where they begin.
    const auto keptHeight = [&](size_t row) {
      return static_cast<double>(n - row) * rowHeight + SignaturesHeight();
    };
    // The caption and heading never stand alone at the foot of a page.
    Ensure(caption + headingHeight + (keptFrom == 0 ? keptHeight(0) : rowHeight));
    Text(QRectF(0, y_, width_, caption), bold_, Q(kProtocolTable) + ":",
         Qt::AlignLeft | Qt::AlignVCenter);
    y_ += caption;
    TableRow(TableHeadings(), true);
    inTable_ = true;
    for (size_t i = 0; i < n; ++i) {
      Ensure(i == keptFrom ? keptHeight(i) : rowHeight);
      const TProtocolCells cells = ProtocolCells(c_.Rows[i]);
      TableRow({QString::number(i + 1), Q(cells.Volume), Q(cells.LevelCode), Q(cells.Frequency)},
               false);
    }
    inTable_ = false;
    y_ += GapAfterTable();
  }

  void Curves() {
    const std::vector<TCurvePoint> curve = TankCurve(c_.Rows);
    // Both on the first page when they can be read there.
    const double h = std::clamp((bottom_ - y_ - Mm(12)) / 2, Mm(60), Mm(88));
    for (ChartAxis axis : {ChartAxis::LevelCode, ChartAxis::Frequency}) {
      Ensure(h);
      if (p_) DrawChart(QRectF(0, y_, width_, h), axis, curve);
      y_ += h + Mm(4);
    }
    y_ += Mm(4);
  }

  void DrawChart(const QRectF& target, ChartAxis axis, const std::vector<TCurvePoint>& curve) {
    // The scene is declared first: it deletes the chart it was given.
    QGraphicsScene scene;
    TableChart chart(axis);
    chart.Show(curve);
    // A scene 800 units wide with the target's proportions, so the chart fills it without empty
    // bands: 175 by 88 mm gives 800 by about 402.
    const QRectF logical(0, 0, 800, 800 * target.height() / target.width());
    scene.addItem(chart.Chart());
    chart.Chart()->setGeometry(logical);
    // Layout changes normally wait for the event loop; the chart is rendered at once, so they are
    // applied here.
    if (QGraphicsLayout* l = chart.Chart()->layout()) l->activate();
    scene.setSceneRect(logical);
    p_->save();
    scene.render(p_, target, logical, Qt::KeepAspectRatio);
    p_->restore();
  }

  void Signatures() {
    const std::pair<QString, QString> lines[] = {
        {Q(kProtocolCalibratedBy), Q(c_.CalibratedBy)},
        {Q(kProtocolWitness), Q(c_.Witness)},
    };
    const double h = SignatureLineHeight();
    Ensure(h * 2);
    double labelWidth = 0;
    for (const auto& [label, name] : lines)
      labelWidth = std::max(labelWidth, TextWidth(body_, label));
    for (const auto& [label, name] : lines) {
      Text(QRectF(0, y_, labelWidth, h), body_, label, Qt::AlignLeft | Qt::AlignBottom);
      const double lineX = labelWidth + Mm(3);
      // The line gives way to a long name, down to a length that still takes a signature.
      const double nameRoom = width_ - lineX - Mm(3) - TextWidth(body_, name);
      const double lineEnd = lineX + std::clamp(nameRoom, Mm(25), Mm(55));
      if (p_) {
        p_->setPen(QPen(Qt::black, Mm(0.25)));
        const double baseline = y_ + h - QFontMetricsF(body_, &dev_).descent();
        p_->drawLine(QPointF(lineX, baseline), QPointF(lineEnd, baseline));
      }
      const double nameWidth = width_ - lineEnd - Mm(3);
      Text(QRectF(lineEnd + Mm(3), y_, nameWidth, h), Fitting(body_, name, nameWidth), name,
           Qt::AlignLeft | Qt::AlignBottom);
      y_ += h;
    }
  }

  QPagedPaintDevice& dev_;
  QPainter* p_;
  const TProtocolContent& c_;
  int pageCount_;
  int page_ = 1;
  // The cursor y_ is the distance from the top of the current page's print area, in device units.
  double dpi_ = 300, width_ = 0, bottom_ = 0, y_ = 0;
  bool inTable_ = false;
  const QFont body_ = DocFont(11);
  const QFont bold_ = DocFont(11, true);
  const QFont table_ = DocFont(10);
  const QFont tableHeading_ = DocFont(10, true);
};

}  // namespace

// Returns the number of pages, or 0 when painting could not begin or end properly; a finished
// document has at least one page.
int PaintProtocol(QPagedPaintDevice& device, const TProtocolContent& content) {
  const int pages = ProtocolLayout(device, nullptr, content, 0).Run();
  QPainter painter;
  if (!painter.begin(&device)) return 0;
  painter.setRenderHint(QPainter::Antialiasing);
  ProtocolLayout(device, &painter, content, pages).Run();
  return painter.end() ? pages : 0;
}

QByteArray ProtocolPdf(const TProtocolContent& content) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  {
    QPdfWriter writer(&buffer);
    // Resolution and page layout come before painting because the layout reads the device's dpi
    // and size in its constructor.
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 15, 15, 15), QPageLayout::Millimeter));
    writer.setTitle(QString(kDocumentName) + " " + Q(content.RegistrationNumber));
    writer.setCreator("ЛОТ-5");
    if (PaintProtocol(writer, content) == 0) return {};
  }
  // The writer has been destroyed by now, so the bytes are complete. An empty result means
  // failure.
  return bytes;
}

}  // namespace lot5::gui
