// Native file, folder, colour, font and message dialogs through the dialog
// programs zenity and kdialog or the dialog service: the choice of the
// program, the command line of every dialog on each, and the reading of
// the answers.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "std/sys/process.h"

namespace dialogos {

using DialogBackend = uint8_t;   // 0 none, 1 zenity, 2 kdialog, 3 dialog service
using DialogStatus = int32_t;    // 0 ok, 1 canceled, 2 no backend, 3 failed
using FileDialogMode = int32_t;  // 0 open one, 1 open several, 2 save, 3 folder
using MessageLevel = int32_t;    // 0 information, 1 question, 2 warning, 3 error
using MessageButtons = int32_t;  // 0 OK, 1 OK Cancel, 2 Yes No, 3 Yes No Cancel
using MessageAnswer = int32_t;   // 1 OK, 2 Cancel, 3 Yes, 4 No
using FontStyle = uint32_t;      // bit 0 bold, bit 1 italic

constexpr DialogStatus kOk = 0;
constexpr DialogStatus kCanceled = 1;
constexpr DialogStatus kNoBackend = 2;
constexpr DialogStatus kFailed = 3;

// A byte string: pointer and length.
struct Text {
  const uint8_t* p;
  uint64_t n;
};
Text view(const char* s);
void push_s(rt::RtBuf* out, Text t);

DialogBackend choose();
Text os_name();
DialogStatus os_file(FileDialogMode mode, Text title, Text folder, Text name, Text filters,
                     rt::RtBuf* out);
DialogStatus os_color(Text title, uint32_t initial, uint32_t* out);
DialogStatus os_font(Text title, Text family, uint32_t size, rt::RtBuf* out_family,
                     uint32_t* out_size, FontStyle* out_style);
DialogStatus os_message(MessageLevel level, Text title, Text text, MessageButtons buttons,
                        MessageAnswer* out);
DialogStatus zenity_file(FileDialogMode mode, Text title, Text folder, Text name, Text filters,
                         rt::RtBuf* out);
DialogStatus kdialog_file(FileDialogMode mode, Text title, Text folder, Text name, Text filters,
                          rt::RtBuf* out);
DialogStatus zenity_message(MessageLevel level, Text title, Text text, MessageButtons buttons,
                            MessageAnswer* out);
DialogStatus kdialog_message(MessageLevel level, Text title, Text text, MessageButtons buttons,
                             MessageAnswer* out);

bool has_session();
bool on_path(Text program);
bool has_sub(Text hay, Text needle);
void arg_kv(process::ProcCommand* cmd, Text key, Text value);
int64_t run_helper(process::ProcCommand* cmd, rt::RtBuf* out);
void chomp(rt::RtBuf* b);
DialogStatus plain_status(int32_t code);
void filter_zenity(process::ProcCommand* cmd, Text filters);
void filter_kdialog(Text filters, rt::RtBuf* out);
bool parse_color(uint32_t* out, Text text);
void hex6(uint32_t colour, rt::RtBuf* out);
void put_hex2(rt::RtBuf* out, uint8_t byte);
bool word_is_style(Text word);
bool parse_font(Text text, rt::RtBuf* family, uint32_t* size, FontStyle* style);

// The dialog service.
bool service_exe(rt::RtBuf* out);
bool service_call(rt::RtBuf* reply, rt::RtBuf* request);
DialogStatus reply_status(Text reply);
DialogStatus service_file(FileDialogMode mode, Text title, Text folder, Text name, Text filters,
                          rt::RtBuf* out);
DialogStatus service_message(MessageLevel level, Text title, Text text, MessageButtons buttons,
                             MessageAnswer* out);
MessageAnswer closed_answer(MessageButtons buttons);
void dead_child(process::ProcChild* out);

}  // namespace dialogos
