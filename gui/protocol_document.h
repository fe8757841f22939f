// The tank calibration protocol as a document: A4 pages for the PDF writer or a printer, with
// the table continued on further pages under its repeated heading and the curve after it.
#pragma once

#include <QByteArray>
#include <QPagedPaintDevice>

#include "report/protocol_content.h"

namespace lot5::gui {

// Draws the protocol on the device's pages (the device's page size and margins hold); the
// number of pages drawn, 0 when the device cannot be painted on.
int PaintProtocol(QPagedPaintDevice& device, const TProtocolContent& content);

// The protocol as PDF bytes on A4 pages; empty when it cannot be made.
QByteArray ProtocolPdf(const TProtocolContent& content);

}  // namespace lot5::gui
