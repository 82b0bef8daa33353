// SPDX-License-Identifier: MIT
// process_memory: this process's memory as the kernel counts it, for the window tests and
// benchmarks that watch it.
#pragma once

#include <QByteArray>
#include <QFile>

namespace vistrel {

// A field of /proc/self/status in kilobytes ("VmRSS:", the resident size; "VmHWM:", its peak);
// -1 where it cannot be read.
inline qint64 StatusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

}  // namespace vistrel
