#pragma once
// Message boxes for programs without the wizard's window toolkit.

namespace platform {

// Buttons and icons (MessageBoxW flags) and the answers the callers read.
constexpr unsigned kBoxOk = 0x0;
constexpr unsigned kBoxYesNo = 0x4;
constexpr unsigned kBoxRetryCancel = 0x5;
constexpr unsigned kBoxIconStop = 0x10;
constexpr unsigned kBoxIconQuestion = 0x20;
constexpr unsigned kBoxIconExclamation = 0x30;
constexpr unsigned kBoxIconInformation = 0x40;
constexpr unsigned kBoxDefaultSecond = 0x100;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerRetry = 4;

// MessageBoxW with no owner, task-modal, in the foreground (texts GBK); the button
// pressed (IDOK, IDYES, IDNO...), 0 on failure.
int show_message_box(const char* text, const char* title, unsigned flags);

}  // namespace platform
