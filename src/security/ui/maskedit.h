#pragma once
// Entry boxes of the security windows show each typed character as "0".

class QLineEdit;
class QWidget;

namespace qm::security {

void maskWithZeros(QLineEdit* edit);
// The banner across the top of the login windows.
QWidget* makeBanner(QWidget* parent, int width, int height);

}  // namespace qm::security
