#pragma once
// The banner across the top of the sign-in windows.

class QWidget;

namespace qm::security {

QWidget* makeBanner(QWidget* parent, int width, int height);

}  // namespace qm::security
