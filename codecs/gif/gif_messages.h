// SPDX-License-Identifier: MIT
// gif_messages: the Russian messages of the GIF unit's errors.
#pragma once

#include "base/messages.h"

// The messages of the GIF unit's errors, from the program's string table.

namespace vistrel {

inline constexpr const char* SGIFNoData = VISTREL_TRANSLATE_NOOP("Messages", "Нет данных для записи в формате GIF");
inline constexpr const char* SGIFEncodeError =
    VISTREL_TRANSLATE_NOOP("Messages", "Ошибка кодировки данных в формат GIF");
inline constexpr const char* SGIFResizeError =
    VISTREL_TRANSLATE_NOOP("Messages", "Невозможно изменить размер изображения GIF");
inline constexpr const char* SGIFColorCount =
    VISTREL_TRANSLATE_NOOP("Messages", "Неверное число цветов; должно быть степенью числа 2");
inline constexpr const char* SGIFUnknownVersion =
    VISTREL_TRANSLATE_NOOP("Messages", "Неизвестная версия изображения GIF");
// Followed by the label as two lower-case hexadecimal digits.
inline constexpr const char* SGIFUnknownExtension =
    VISTREL_TRANSLATE_NOOP("Messages", "Неопределенное расширение GIF: ");
inline constexpr const char* SLZWCodeSizeRange =
    VISTREL_TRANSLATE_NOOP("Messages", "Размер кода GIF не принадлежит диапазону от 2 до 9");
inline constexpr const char* SLZWInvalidData = VISTREL_TRANSLATE_NOOP("Messages", "Неверные данные в формате GIF");

}  // namespace vistrel
