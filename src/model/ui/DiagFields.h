#pragma once

#include <string>

class HostPort;
class QuarbelText;
class QWidget;

// Number boxes of the model dialogs: a real box that keeps every digit of its value, and the check before
// OK that a shown value lies in its range, with the platform's kind of message.
QuarbelText* MakeRealBox(double value, QWidget* parent);
QuarbelText* MakeIntegerBox(int value, QWidget* parent);
bool CheckRange(HostPort& host, QuarbelText* box, double minimum, double maximum);
