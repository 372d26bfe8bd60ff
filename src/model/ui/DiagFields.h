#pragma once

#include <string>

class HostPort;
class QCheckBox;
class QGridLayout;
class QString;
class QuarbelText;
class QWidget;

// Number boxes of the model dialogs: a real box that keeps every digit of its value, and the check before
// OK that a shown value lies in its range, with the platform's kind of message.
QuarbelText* MakeRealBox(double value, QWidget* parent);
QuarbelText* MakeIntegerBox(int value, QWidget* parent);
bool CheckRange(HostPort& host, QuarbelText* box, double minimum, double maximum);

// Row k of "name, value box, Fit?" in the columns of twelve rows of the parameter and initial-probability
// dialogs; the boxes are named after the row ("A[3]", "A[3] Fit?").
struct ValueRow {
  QuarbelText* field;
  QCheckBox* fit;
};
ValueRow AddValueRow(QGridLayout* grid, int k, const QString& name, double value, bool fit, QWidget* parent);
