#pragma once

#include "data/models.h"

#include <QFuture>
#include <QPromise>
#include <memory>
#include <optional>

// The answer of a screen that hands a tab back to the screen that opened it (the floor plan,
// the open-tabs list): given once, either the tab the screen closed with or, when the screen
// goes away any other way, none.
class TabAnswer
{
public:
    TabAnswer() : _promise(std::make_shared<QPromise<std::optional<SaleTab>>>()) { _promise->start(); }
    ~TabAnswer() { give(std::nullopt); }
    TabAnswer(const TabAnswer &) = delete;
    TabAnswer &operator=(const TabAnswer &) = delete;

    QFuture<std::optional<SaleTab>> future() const { return _promise->future(); }
    bool given() const { return _given; }
    void give(std::optional<SaleTab> tab)
    {
        if (_given)
            return;
        _given = true;
        _promise->addResult(std::move(tab));
        _promise->finish();
    }

private:
    std::shared_ptr<QPromise<std::optional<SaleTab>>> _promise;
    bool _given = false;
};
