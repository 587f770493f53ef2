#pragma once

#include <QString>

// The system's error number (errno) of a failed file or network step in words
// for the operator: "磁盘已满", "文件夹是只读的", "服务器拒绝连接" ... A number
// without words of its own is told by its number; the system's English text is
// never the message.
QString SystemErrorText(int code);

// The system's own words with the number, for a box's details.
QString SystemErrorDetail(int code);
