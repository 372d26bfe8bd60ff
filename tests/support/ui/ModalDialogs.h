#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <utility>

// Runs action on the next modal dialog of type D for which matches holds, once it is open: a test starts the
// command that opens the dialog after this, and the action answers it from inside its event loop.
template <typename D = QDialog>
void WhenModalDialogOpens(std::function<bool(const D&)> matches, std::function<void(D&)> action) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, matches, action] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !matches(*dialog)) return;
    timer->stop();
    timer->deleteLater();
    action(*dialog);
  });
  timer->start(10);
}

// The next modal dialog of type D.
template <typename D>
void WhenModalDialogOpens(std::function<void(D&)> action) {
  WhenModalDialogOpens<D>([](const D&) { return true; }, std::move(action));
}

// The next modal dialog with the given object name.
inline void WhenDialogNamed(const QString& name, std::function<void(QDialog&)> action) {
  WhenModalDialogOpens<QDialog>([name](const QDialog& dialog) { return dialog.objectName() == name; },
                                std::move(action));
}

// The next modal dialog with the given title.
inline void WhenDialogTitled(const QString& title, std::function<void(QDialog&)> action) {
  WhenModalDialogOpens<QDialog>([title](const QDialog& dialog) { return dialog.windowTitle() == title; },
                                std::move(action));
}
