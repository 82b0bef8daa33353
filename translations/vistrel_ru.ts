<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Capture</name>
    <message>
        <source>--last-region: no region has been grabbed in the window yet</source>
        <translation>--last-region: в окне ещё не было взято ни одной области</translation>
    </message>
    <message>
        <source>The region %1 is not wholly on the desktop of %2x%3 pixels</source>
        <translation>Область %1 не лежит целиком на рабочем столе размером %2x%3 точек</translation>
    </message>
    <message>
        <source>Cannot capture: no X display to connect to (is DISPLAY set?)</source>
        <translation>Снимок невозможен: нет X-дисплея для подключения (задана ли переменная DISPLAY?)</translation>
    </message>
    <message>
        <source>the capture stopped before the picture was on the clipboard</source>
        <translation>снимок прервался раньше, чем рисунок попал в буфер обмена</translation>
    </message>
    <message>
        <source>Cannot start serving the clipboard</source>
        <translation>Не удалось начать обслуживание буфера обмена</translation>
    </message>
    <message>
        <source>the picture copied in the window could not stay on the clipboard</source>
        <translation>скопированный в окне рисунок не удалось оставить в буфере обмена</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Without options, covers the screen with a frozen picture of the desktop to cut a rectangle from.

With --capture, takes a picture of the whole desktop (every monitor), or of a region of it in
screen pixels, without showing any window, and writes it to FILE in the format its extension
names (bmp, gif, jpg or jpeg, pcx, tga, png) with the format settings last chosen in the window, or
puts it on the clipboard, which it keeps serving in the background until another program takes
the clipboard over.

Exit status: 0 on success, 1 when the capture fails or a value is wrong (nothing is written),
2 for a wrong command line.</source>
        <translation>Без параметров закрывает экран застывшим снимком рабочего стола, из которого вырезается прямоугольник.

С --capture делает снимок всего рабочего стола (всех мониторов) или его области в точках
экрана, не показывая окон, и записывает его в файл FILE в формате, который называет расширение
имени (bmp, gif, jpg или jpeg, pcx, tga, png), с настройками форматов, выбранными в окне последними,
или помещает его в буфер обмена и обслуживает буфер в фоне, пока его не займёт другая программа.

Код возврата: 0 при успехе, 1, если снимок не удался или значение неверно (ничего не записано),
2 при неверной командной строке.</translation>
    </message>
    <message>
        <source>--region needs X,Y,WIDTH,HEIGHT in whole pixels, not &quot;%1&quot;</source>
        <translation>--region требует X,Y,WIDTH,HEIGHT в целых точках, а не &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--region needs a width and height above zero, not &quot;%1&quot;</source>
        <translation>--region требует ширины и высоты больше нуля, а не &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--delay needs seconds from 0 to 3600, not &quot;%1&quot;</source>
        <translation>--delay требует от 0 до 3600 секунд, а не &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Capture without showing a window.</source>
        <translation>Сделать снимок, не показывая окна.</translation>
    </message>
    <message>
        <source>Only the region at X,Y of WIDTH by HEIGHT screen pixels.</source>
        <translation>Только область в X,Y размером WIDTH на HEIGHT точек экрана.</translation>
    </message>
    <message>
        <source>The region last grabbed in the window.</source>
        <translation>Область, взятая в окне последней.</translation>
    </message>
    <message>
        <source>Wait SECONDS before the capture.</source>
        <translation>Подождать SECONDS секунд перед снимком.</translation>
    </message>
    <message>
        <source>Write the picture to FILE.</source>
        <translation>Записать рисунок в файл FILE.</translation>
    </message>
    <message>
        <source>Put the picture on the clipboard.</source>
        <translation>Поместить рисунок в буфер обмена.</translation>
    </message>
    <message>
        <source>Unexpected argument &quot;%1&quot;</source>
        <translation>Лишний аргумент &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--%1 needs --capture</source>
        <translation>--%1 требует --capture</translation>
    </message>
    <message>
        <source>Give either --region or --last-region</source>
        <translation>Укажите либо --region, либо --last-region</translation>
    </message>
    <message>
        <source>--capture needs either --output FILE or --clipboard</source>
        <translation>--capture требует либо --output FILE, либо --clipboard</translation>
    </message>
    <message>
        <source>--output needs a file name</source>
        <translation>--output требует имени файла</translation>
    </message>
    <message>
        <source>Cannot write pictures with the extension of &quot;%1&quot;: use bmp, gif, jpg, jpeg, pcx, tga or png</source>
        <translation>Нельзя записать рисунок с расширением имени &quot;%1&quot;: используйте bmp, gif, jpg, jpeg, pcx, tga или png</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>Показать эту справку.</translation>
    </message>
    <message>
        <source>Show the program&apos;s version.</source>
        <translation>Показать версию программы.</translation>
    </message>
    <message>
        <source>%1; see vistrel --help</source>
        <translation>%1; см. vistrel --help</translation>
    </message>
    <message>
        <source>Usage: vistrel [options]</source>
        <translation>Запуск: vistrel [параметры]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Параметры:</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Неизвестный параметр «%1».</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Неизвестные параметры: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Нет значения после «%1».</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Лишнее значение после «%1».</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>Недостаточно памяти</source>
        <translation>Недостаточно памяти</translation>
    </message>
</context>
<context>
    <name>Converter</name>
    <message>
        <source>Usage: vistrel-convert [options] INPUT OUTPUT

Reads INPUT (BMP, GIF, JPEG, PCX, TGA or PNG, by its extension) and writes OUTPUT in the
format that OUTPUT&apos;s extension names (.jpg or .jpeg for JPEG). OUTPUT is written whole or
not at all: a failure leaves any earlier file of that name as it was.

PNG files are read in every colour type and depth; their transparency is drawn over white.
PNG is written at the picture&apos;s own depth: 1-, 4- and 8-bit pictures as palette files with
the same colours, all others as 24-bit colour.

Options:
  --bits N       bits per pixel of the output: BMP 1, 4, 8, 15, 16, 24 or 32;
                 PCX and TGA 8 or 24 (default 24); JPEG 24 only; not for PNG
  --monochrome   BMP: redraw in black and white first, where only pure white stays white
  --reduce M     GIF: how to bring the picture down to 256 colours: popularity (the
                 default), median-cut, uniform784, uniform666, tripel or grayscale
  --quality N    JPEG: compression quality from 1 (smallest file) to 100 (best picture),
                 default 75
  --progressive  JPEG: progressive coding, the picture sharpening as it loads
  --grayscale    JPEG: one grey component instead of colour
  --help         show this text

Exit status: 0 on success, 1 when reading or writing fails, 2 for a wrong command line.
</source>
        <translation>Запуск: vistrel-convert [параметры] INPUT OUTPUT

Читает INPUT (BMP, GIF, JPEG, PCX, TGA или PNG, по расширению имени) и записывает OUTPUT в
формате, который называет расширение OUTPUT (.jpg или .jpeg для JPEG). OUTPUT записывается
целиком или не записывается вовсе: при ошибке прежний файл с этим именем остаётся как был.

Файлы PNG читаются любого типа цвета и глубины; прозрачные места рисуются по белому.
PNG записывается с собственной глубиной рисунка: 1-, 4- и 8-битные рисунки как файлы с
палитрой тех же цветов, все остальные как 24-битный цвет.

Параметры:
  --bits N       бит на точку в OUTPUT: BMP 1, 4, 8, 15, 16, 24 или 32;
                 PCX и TGA 8 или 24 (по умолчанию 24); JPEG только 24; не для PNG
  --monochrome   BMP: сначала перерисовать чёрным и белым, белым остаётся только чисто белое
  --reduce M     GIF: как свести рисунок к 256 цветам: popularity (по умолчанию),
                 median-cut, uniform784, uniform666, tripel или grayscale
  --quality N    JPEG: качество сжатия от 1 (самый маленький файл) до 100 (лучший рисунок),
                 по умолчанию 75
  --progressive  JPEG: прогрессивная запись, рисунок проясняется по мере загрузки
  --grayscale    JPEG: одна составляющая серого вместо цвета
  --help         показать этот текст

Код возврата: 0 при успехе, 1, если чтение или запись не удались, 2 при неверной командной строке.
</translation>
    </message>
    <message>
        <source>%1 cannot be written with %2 bits per pixel</source>
        <translation>%1 нельзя записать с %2 битами на точку</translation>
    </message>
    <message>
        <source>--monochrome applies to BMP only</source>
        <translation>--monochrome относится только к BMP</translation>
    </message>
    <message>
        <source>--reduce applies to GIF only</source>
        <translation>--reduce относится только к GIF</translation>
    </message>
    <message>
        <source>--quality, --progressive and --grayscale apply to JPEG only</source>
        <translation>--quality, --progressive и --grayscale относятся только к JPEG</translation>
    </message>
    <message>
        <source>--bits does not apply to PNG, which keeps the picture&apos;s depth</source>
        <translation>--bits не относится к PNG: он сохраняет глубину рисунка</translation>
    </message>
    <message>
        <source>Cannot write pictures with the extension &quot;%1&quot;</source>
        <translation>Нельзя записать рисунок с расширением &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 needs a number, not &quot;%2&quot;</source>
        <translation>%1 требует числа, а не &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--quality must be from 1 to 100</source>
        <translation>--quality должно быть от 1 до 100</translation>
    </message>
    <message>
        <source>Unknown reduction method &quot;%1&quot;</source>
        <translation>Неизвестный способ уменьшения цветов &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--bits needs a value</source>
        <translation>--bits требует значения</translation>
    </message>
    <message>
        <source>--quality needs a value</source>
        <translation>--quality требует значения</translation>
    </message>
    <message>
        <source>--reduce needs a method</source>
        <translation>--reduce требует метода</translation>
    </message>
    <message>
        <source>Unknown option %1</source>
        <translation>Неизвестный параметр %1</translation>
    </message>
    <message>
        <source>Give one input and one output file</source>
        <translation>Укажите один входной и один выходной файл</translation>
    </message>
    <message>
        <source>Try &apos;vistrel-convert --help&apos;.</source>
        <translation>Подробнее: &apos;vistrel-convert --help&apos;.</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>Справка Vistrel</source>
        <translation>Справка Vistrel</translation>
    </message>
    <message>
        <source>Содержание</source>
        <translation>Содержание</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Вперёд</source>
        <translation>Вперёд</translation>
    </message>
    <message>
        <source>&lt;p&gt;Не найден файл справки %1.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Не найден файл справки %1.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Picture too large</source>
        <translation>Рисунок слишком велик</translation>
    </message>
    <message>
        <source>Invalid picture size</source>
        <translation>Неверный размер рисунка</translation>
    </message>
    <message>
        <source>Scan line index out of range</source>
        <translation>Номер строки рисунка вне допустимых пределов</translation>
    </message>
    <message>
        <source>Pixel index out of range</source>
        <translation>Номер точки вне допустимых пределов</translation>
    </message>
    <message>
        <source>Cannot save an empty bitmap</source>
        <translation>Нельзя сохранить пустой рисунок</translation>
    </message>
    <message>
        <source>Cannot save a palette bitmap without colours</source>
        <translation>Нельзя сохранить рисунок с палитрой без цветов</translation>
    </message>
    <message>
        <source>Bitmap too large for a BMP file</source>
        <translation>Рисунок слишком велик для файла BMP</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Ошибка чтения потока</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Ошибка записи потока</translation>
    </message>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>Неверное точечное изображение</translation>
    </message>
    <message>
        <source>Unsupported pixel format</source>
        <translation>Неподдерживаемый формат точек</translation>
    </message>
    <message>
        <source>Picture over the pixel budget</source>
        <translation>Рисунок больше допустимого числа точек</translation>
    </message>
    <message>
        <source>Invalid PCX Version (Ver.5 needed)</source>
        <translation>Неверная версия PCX (нужна версия 5)</translation>
    </message>
    <message>
        <source>PCX Error</source>
        <translation>Ошибка PCX</translation>
    </message>
    <message>
        <source>Not supported or invalid TGA-File</source>
        <translation>Неподдерживаемый или неверный файл TGA</translation>
    </message>
    <message>
        <source>Нет данных для записи в формате GIF</source>
        <translation>Нет данных для записи в формате GIF</translation>
    </message>
    <message>
        <source>Ошибка кодировки данных в формат GIF</source>
        <translation>Ошибка кодировки данных в формат GIF</translation>
    </message>
    <message>
        <source>Невозможно изменить размер изображения GIF</source>
        <translation>Невозможно изменить размер изображения GIF</translation>
    </message>
    <message>
        <source>Неверное число цветов; должно быть степенью числа 2</source>
        <translation>Неверное число цветов; должно быть степенью числа 2</translation>
    </message>
    <message>
        <source>Неизвестная версия изображения GIF</source>
        <translation>Неизвестная версия изображения GIF</translation>
    </message>
    <message>
        <source>Неопределенное расширение GIF: </source>
        <translation>Неопределенное расширение GIF: </translation>
    </message>
    <message>
        <source>Размер кода GIF не принадлежит диапазону от 2 до 9</source>
        <translation>Размер кода GIF не принадлежит диапазону от 2 до 9</translation>
    </message>
    <message>
        <source>Неверные данные в формате GIF</source>
        <translation>Неверные данные в формате GIF</translation>
    </message>
    <message>
        <source>Функция не реализована</source>
        <translation>Функция не реализована</translation>
    </message>
    <message>
        <source>Cannot read the JPEG image: </source>
        <translation>Не удалось прочитать изображение JPEG: </translation>
    </message>
    <message>
        <source>Cannot write the JPEG image: </source>
        <translation>Не удалось записать изображение JPEG: </translation>
    </message>
    <message>
        <source>the file holds no image data</source>
        <translation>в файле нет данных изображения</translation>
    </message>
    <message>
        <source>too many pixels: </source>
        <translation>слишком много точек: </translation>
    </message>
    <message>
        <source>the picture needs more working memory than allowed</source>
        <translation>рисунку нужно больше рабочей памяти, чем разрешено</translation>
    </message>
    <message>
        <source>more than 500 progressive scans</source>
        <translation>больше 500 прогрессивных проходов</translation>
    </message>
    <message>
        <source>JPEG quality must be from 1 to 100</source>
        <translation>Качество JPEG должно быть от 1 до 100</translation>
    </message>
    <message>
        <source>PCX pictures can be written with 8 or 24 bits per pixel only</source>
        <translation>Рисунки PCX записываются только с 8 или 24 битами на точку</translation>
    </message>
    <message>
        <source>PCX pictures must be 1 to 65535 pixels wide and high</source>
        <translation>Ширина и высота рисунка PCX должны быть от 1 до 65535 точек</translation>
    </message>
    <message>
        <source>24-bit PCX pictures can be at most 21845 pixels wide</source>
        <translation>Ширина 24-битного рисунка PCX не может быть больше 21845 точек</translation>
    </message>
    <message>
        <source>Cannot read the PNG image: </source>
        <translation>Не удалось прочитать изображение PNG: </translation>
    </message>
    <message>
        <source>Cannot write the PNG image: </source>
        <translation>Не удалось записать изображение PNG: </translation>
    </message>
    <message>
        <source>the file is not a PNG file</source>
        <translation>файл не в формате PNG</translation>
    </message>
    <message>
        <source>the file is cut short</source>
        <translation>файл обрезан</translation>
    </message>
    <message>
        <source>the file is damaged (a checksum does not match)</source>
        <translation>файл повреждён (не совпадает контрольная сумма)</translation>
    </message>
    <message>
        <source>the picture has no pixels</source>
        <translation>в рисунке нет точек</translation>
    </message>
    <message>
        <source>TGA files can be written only from 8- or 24-bit pictures</source>
        <translation>Файлы TGA записываются только из 8- или 24-битных рисунков</translation>
    </message>
    <message>
        <source>TGA pictures must be 1 to 65535 pixels wide and high</source>
        <translation>Ширина и высота рисунка TGA должны быть от 1 до 65535 точек</translation>
    </message>
    <message>
        <source>Нечего печатать: ширина и высота рисунка должны быть больше нуля и не больше 10000 см.</source>
        <translation>Нечего печатать: ширина и высота рисунка должны быть больше нуля и не больше 10000 см.</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Не удалось открыть файл «%1». %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Не удалось создать файл «%1». %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Не удалось прочитать файл «%1». %2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Не удалось записать файл «%1». %2</translation>
    </message>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Неизвестное расширение файла рисунка (.%1)</translation>
    </message>
    <message>
        <source>BMP Image File (*.bmp)|*.bmp</source>
        <translation>BMP Image File (*.bmp)|*.bmp</translation>
    </message>
    <message>
        <source>GIF Image File (*.gif)|*.gif</source>
        <translation>GIF Image File (*.gif)|*.gif</translation>
    </message>
    <message>
        <source>JPEG Image File (*.jpg)|*.jpg</source>
        <translation>JPEG Image File (*.jpg)|*.jpg</translation>
    </message>
    <message>
        <source>PCX Image File (*.pcx)|*.pcx</source>
        <translation>PCX Image File (*.pcx)|*.pcx</translation>
    </message>
    <message>
        <source>TGA Image File (*.tga)|*.tga</source>
        <translation>TGA Image File (*.tga)|*.tga</translation>
    </message>
    <message>
        <source>PNG (*.png)|*.png</source>
        <translation>PNG (*.png)|*.png</translation>
    </message>
</context>
<context>
    <name>Printer</name>
    <message>
        <source>Не удалось начать печать: %1</source>
        <translation>Не удалось начать печать: %1</translation>
    </message>
    <message>
        <source>В системе не установлен ни один принтер.
Установите принтер и повторите.</source>
        <translation>В системе не установлен ни один принтер.
Установите принтер и повторите.</translation>
    </message>
    <message>
        <source>Не удалось завершить печать: %1</source>
        <translation>Не удалось завершить печать: %1</translation>
    </message>
</context>
<context>
    <name>Screen</name>
    <message>
        <source>Не удалось сделать снимок экрана: программа не подключена к X-серверу.</source>
        <translation>Не удалось сделать снимок экрана: программа не подключена к X-серверу.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: экран с таким форматом точек (глубина %1, %2 бит на точку) не поддерживается.</source>
        <translation>Не удалось сделать снимок экрана: экран с таким форматом точек (глубина %1, %2 бит на точку) не поддерживается.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: X-сервер не отдал изображение.</source>
        <translation>Не удалось сделать снимок экрана: X-сервер не отдал изображение.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: на рабочем столе нет службы снимков экрана (xdg-desktop-portal).
Установите пакет xdg-desktop-portal и модуль для вашего рабочего стола: xdg-desktop-portal-gnome, xdg-desktop-portal-kde или xdg-desktop-portal-wlr.</source>
        <translation>Не удалось сделать снимок экрана: на рабочем столе нет службы снимков экрана (xdg-desktop-portal).
Установите пакет xdg-desktop-portal и модуль для вашего рабочего стола: xdg-desktop-portal-gnome, xdg-desktop-portal-kde или xdg-desktop-portal-wlr.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: рабочий стол отказал в нём.
Разрешите программе делать снимки экрана в настройках конфиденциальности рабочего стола.</source>
        <translation>Не удалось сделать снимок экрана: рабочий стол отказал в нём.
Разрешите программе делать снимки экрана в настройках конфиденциальности рабочего стола.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: служба снимков экрана (xdg-desktop-portal) не смогла его сделать.
Проверьте, что установлен и запущен модуль xdg-desktop-portal для вашего рабочего стола: xdg-desktop-portal-gnome, xdg-desktop-portal-kde или xdg-desktop-portal-wlr.</source>
        <translation>Не удалось сделать снимок экрана: служба снимков экрана (xdg-desktop-portal) не смогла его сделать.
Проверьте, что установлен и запущен модуль xdg-desktop-portal для вашего рабочего стола: xdg-desktop-portal-gnome, xdg-desktop-portal-kde или xdg-desktop-portal-wlr.</translation>
    </message>
    <message>
        <source>Не удалось сделать снимок экрана: служба снимков экрана (xdg-desktop-portal) не ответила.
Проверьте, что установлены и запущены xdg-desktop-portal и модуль для вашего рабочего стола.</source>
        <translation>Не удалось сделать снимок экрана: служба снимков экрана (xdg-desktop-portal) не ответила.
Проверьте, что установлены и запущены xdg-desktop-portal и модуль для вашего рабочего стола.</translation>
    </message>
    <message>
        <source>Не удалось прочитать снимок экрана, сделанный службой xdg-desktop-portal.</source>
        <translation>Не удалось прочитать снимок экрана, сделанный службой xdg-desktop-portal.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Сделанный выбор не сохранится до следующего запуска: файл настроек &quot;%1&quot; недоступен для записи.</source>
        <translation>Сделанный выбор не сохранится до следующего запуска: файл настроек &quot;%1&quot; недоступен для записи.</translation>
    </message>
</context>
<context>
    <name>vistrel::TDepthForm</name>
    <message>
        <source>Цветность</source>
        <translation>Цветность</translation>
    </message>
    <message>
        <source>24 бита (16,7 млн. цветов)</source>
        <translation>24 бита (16,7 млн. цветов)</translation>
    </message>
    <message>
        <source>8 бит     (256 цветов)</source>
        <translation>8 бит     (256 цветов)</translation>
    </message>
</context>
<context>
    <name>vistrel::TFormatForm</name>
    <message>
        <source>Да</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>Нет</translation>
    </message>
</context>
<context>
    <name>vistrel::TSavePictureDialog</name>
    <message>
        <source>Сохранить как</source>
        <translation>Сохранить как</translation>
    </message>
</context>
<context>
    <name>vistrel::Tbmpus</name>
    <message>
        <source>Свойства BMP</source>
        <translation>Свойства BMP</translation>
    </message>
    <message>
        <source>Цветность</source>
        <translation>Цветность</translation>
    </message>
    <message>
        <source>32 бита (16,7 млн. цветов)</source>
        <translation>32 бита (16,7 млн. цветов)</translation>
    </message>
    <message>
        <source>24 бита (16,7 млн. цветов)</source>
        <translation>24 бита (16,7 млн. цветов)</translation>
    </message>
    <message>
        <source>16 бит   (65 536 цветов)</source>
        <translation>16 бит   (65 536 цветов)</translation>
    </message>
    <message>
        <source>15 бит   (32 768 цветов)</source>
        <translation>15 бит   (32 768 цветов)</translation>
    </message>
    <message>
        <source>8 бит     (256 цветов)</source>
        <translation>8 бит     (256 цветов)</translation>
    </message>
    <message>
        <source>4 бит     (16 цветов)</source>
        <translation>4 бит     (16 цветов)</translation>
    </message>
    <message>
        <source>1 бит     (2 цвета)</source>
        <translation>1 бит     (2 цвета)</translation>
    </message>
    <message>
        <source>   Монохромный</source>
        <translation>   Монохромный</translation>
    </message>
</context>
<context>
    <name>vistrel::Tcool</name>
    <message>
        <source>Сохранить</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Печать</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Сохранить...</source>
        <translation>Сохранить...</translation>
    </message>
    <message>
        <source>Печать...</source>
        <translation>Печать...</translation>
    </message>
    <message>
        <source>Установки принтера...</source>
        <translation>Установки принтера...</translation>
    </message>
    <message>
        <source>Редактирование</source>
        <translation>Редактирование</translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Настройка</translation>
    </message>
    <message>
        <source>Заголовок</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>Кнопки</source>
        <translation>Кнопки</translation>
    </message>
    <message>
        <source>Координаты</source>
        <translation>Координаты</translation>
    </message>
    <message>
        <source>Помощь</source>
        <translation>Помощь</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Cвойства...</source>
        <translation>Cвойства...</translation>
    </message>
</context>
<context>
    <name>vistrel::Tinf</name>
    <message>
        <source>О программе</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Vistrel %1
Свободная программа, без гарантий
2026</source>
        <translation>Vistrel %1
Свободная программа, без гарантий
2026</translation>
    </message>
    <message>
        <source>Разработчики Vistrel</source>
        <translation>Разработчики Vistrel</translation>
    </message>
</context>
<context>
    <name>vistrel::Tjpgus</name>
    <message>
        <source>Свойства JPG</source>
        <translation>Свойства JPG</translation>
    </message>
    <message>
        <source>Прогрессивный</source>
        <translation>Прогрессивный</translation>
    </message>
    <message>
        <source>Качество</source>
        <translation>Качество</translation>
    </message>
    <message>
        <source>Лучшее
сжатие</source>
        <translation>Лучшее
сжатие</translation>
    </message>
    <message>
        <source>Лучшее
качество</source>
        <translation>Лучшее
качество</translation>
    </message>
    <message>
        <source>Цветность</source>
        <translation>Цветность</translation>
    </message>
    <message>
        <source>24 бита (16,7 млн. цветов)</source>
        <translation>24 бита (16,7 млн. цветов)</translation>
    </message>
    <message>
        <source>8 бит     (256 оттенков серого)</source>
        <translation>8 бит     (256 оттенков серого)</translation>
    </message>
</context>
<context>
    <name>vistrel::Tpcxus</name>
    <message>
        <source>Свойства PCX</source>
        <translation>Свойства PCX</translation>
    </message>
</context>
<context>
    <name>vistrel::Tpref</name>
    <message>
        <source>Печать в файл PDF</source>
        <translation>Печать в файл PDF</translation>
    </message>
    <message>
        <source>Установки печати</source>
        <translation>Установки печати</translation>
    </message>
    <message>
        <source>Границы печати (см)</source>
        <translation>Границы печати (см)</translation>
    </message>
    <message>
        <source>Верх</source>
        <translation>Верх</translation>
    </message>
    <message>
        <source>Лево</source>
        <translation>Лево</translation>
    </message>
    <message>
        <source>Право</source>
        <translation>Право</translation>
    </message>
    <message>
        <source>Низ</source>
        <translation>Низ</translation>
    </message>
    <message>
        <source>Позиция</source>
        <translation>Позиция</translation>
    </message>
    <message>
        <source>Размеры (см)</source>
        <translation>Размеры (см)</translation>
    </message>
    <message>
        <source>Ширина</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>Высота</source>
        <translation>Высота</translation>
    </message>
    <message>
        <source>Сохранять пропорции</source>
        <translation>Сохранять пропорции</translation>
    </message>
    <message>
        <source>Предварительный просмотр</source>
        <translation>Предварительный просмотр</translation>
    </message>
    <message>
        <source>Показывать не печатаемое</source>
        <translation>Показывать не печатаемое</translation>
    </message>
    <message>
        <source>Принтер не установлен: «Да» сохранит лист A4 в файл PDF, имя которого вы укажете.</source>
        <translation>Принтер не установлен: «Да» сохранит лист A4 в файл PDF, имя которого вы укажете.</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>Нет</translation>
    </message>
</context>
<context>
    <name>vistrel::Ttgaus</name>
    <message>
        <source>Свойства TGA</source>
        <translation>Свойства TGA</translation>
    </message>
</context>
</TS>
