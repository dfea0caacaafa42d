#pragma once

// How a window shown modally ended, in the codes the program's windows have always used: OK 1,
// Cancel 2. A window that ends with Cancel must say so with mrCancel: QDialog::Rejected is 0,
// which no caller takes for Cancel. Windows with buttons of their own (the preview's Export and
// Print) add their codes beside these.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
