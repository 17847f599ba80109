#pragma once
// A UiPort that shows nothing and answers every question the same ("No" unless told otherwise): for
// benchmarks and fuzz targets, where recording the log would only cost time.

#include "base/ui_port.h"

namespace cvm::test {

class QuietUiPort : public UiPort {
public:
    void AddStatusComment(const QString&, int, const QString&) override {}
    void ShowErrorDialog(const QString&, const QString&, const QString&) override {}
    DialogResult ShowWarningDialog(const QString&, DialogButtons, DialogIcon, bool) override { return answer; }

    DialogResult answer = DialogResult::No;
};

} // namespace cvm::test
