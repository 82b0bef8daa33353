// gif_messages: the Russian messages of the GIF unit's errors.
#pragma once

// The messages of the GIF unit's errors, from the program's string table.

namespace vistrel {

inline constexpr const char* SGIFNoData = "Нет данных для записи в формате GIF";
inline constexpr const char* SGIFEncodeError = "Ошибка кодировки данных в формат GIF";
inline constexpr const char* SGIFResizeError = "Невозможно изменить размер изображения GIF";
inline constexpr const char* SGIFColorCount = "Неверное число цветов; должно быть степенью числа 2";
inline constexpr const char* SGIFUnknownVersion = "Неизвестная версия изображения GIF";
// Followed by the label as two lower-case hexadecimal digits.
inline constexpr const char* SGIFUnknownExtension = "Неопределенное расширение GIF: ";
inline constexpr const char* SLZWCodeSizeRange = "Размер кода GIF не принадлежит диапазону от 2 до 9";
inline constexpr const char* SLZWInvalidData = "Неверные данные в формате GIF";

}  // namespace vistrel
