#pragma once
// A UiPort that shows nothing and answers every question "No": for benchmarks, where recording the log
// would only cost time.

#include "base/ui_port.h"

namespace cvm::test {

class QuietUiPort : public UiPort {
public:
    void AddStatusComment(const QString&, int, const QString&) override {}
    void ShowErrorDialog(const QString&, const QString&, const QString&) override {}
    DialogResult ShowWarningDialog(const QString&, DialogButtons, DialogIcon, bool) override
    {
        return DialogResult::No;
    }
};

} // namespace cvm::test
