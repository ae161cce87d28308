<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ChartMenu</name>
    <message>
        <source>Reset zoom</source>
        <translation>Сбросить масштаб</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>Копировать изображение</translation>
    </message>
    <message>
        <source>Save image…</source>
        <translation>Сохранить изображение…</translation>
    </message>
    <message>
        <source>Export data…</source>
        <translation>Экспорт данных…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Печать…</translation>
    </message>
    <message>
        <source>Clear chart</source>
        <translation>Очистить график</translation>
    </message>
    <message>
        <source>Clear all charts</source>
        <translation>Очистить все графики</translation>
    </message>
    <message>
        <source>PNG image (*.png)</source>
        <translation>Изображение PNG (*.png)</translation>
    </message>
    <message>
        <source>SVG image (*.svg)</source>
        <translation>Изображение SVG (*.svg)</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Документ PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Save image</source>
        <translation>Сохранить изображение</translation>
    </message>
    <message>
        <source>CSV table (*.csv)</source>
        <translation>Таблица CSV (*.csv)</translation>
    </message>
    <message>
        <source>Export data</source>
        <translation>Экспорт данных</translation>
    </message>
    <message>
        <source>Cannot print</source>
        <translation>Печать невозможна</translation>
    </message>
    <message>
        <source>The chart “%1” could not be printed.</source>
        <translation>Не удалось напечатать график «%1».</translation>
    </message>
    <message>
        <source>Logarithmic load axis</source>
        <translation>Логарифмическая ось нагрузки</translation>
    </message>
    <message>
        <source>Runs…</source>
        <translation>Расчёты…</translation>
    </message>
    <message>
        <source>Export runs…</source>
        <translation>Экспорт расчётов…</translation>
    </message>
    <message>
        <source>Save session…</source>
        <translation>Сохранить сеанс…</translation>
    </message>
    <message>
        <source>Open session…</source>
        <translation>Открыть сеанс…</translation>
    </message>
    <message>
        <source>Clear all charts?</source>
        <translation>Очистить все графики?</translation>
    </message>
    <message>
        <source>The points of every run are discarded, and the runs are numbered from 1 again.</source>
        <translation>Точки всех расчётов будут удалены, а нумерация расчётов начнётся снова с 1.</translation>
    </message>
    <message>
        <source>Clear the chart “%1”?</source>
        <translation>Очистить график «%1»?</translation>
    </message>
    <message>
        <source>Its points are discarded; the other charts keep theirs.</source>
        <translation>Его точки будут удалены; остальные графики сохранят свои.</translation>
    </message>
    <message>
        <source>Draw runs separately</source>
        <translation>Рисовать расчёты отдельно</translation>
    </message>
</context>
<context>
    <name>LongRunMonitor</name>
    <message>
        <source>Calculating</source>
        <translation>Идёт расчёт</translation>
    </message>
    <message>
        <source>Phase %1 of 3, step %2</source>
        <translation>Фаза %1 из 3, шаг %2</translation>
    </message>
</context>
<context>
    <name>LongTextEdits</name>
    <message>
        <source>Not enough memory to paste %1 characters into “%2”; the field is unchanged</source>
        <translation>Недостаточно памяти, чтобы вставить текст длиной %1 зн. в поле «%2»; поле не изменено</translation>
    </message>
    <message>
        <source>Not enough memory to change the text of “%1”; the field is unchanged</source>
        <translation>Недостаточно памяти, чтобы изменить текст поля «%1»; поле не изменено</translation>
    </message>
</context>
<context>
    <name>RunActions</name>
    <message>
        <source>CSV table (*.csv)</source>
        <translation>Таблица CSV (*.csv)</translation>
    </message>
    <message>
        <source>Export runs</source>
        <translation>Экспорт расчётов</translation>
    </message>
    <message>
        <source>runs</source>
        <translation>расчёты</translation>
    </message>
    <message>
        <source>Save session</source>
        <translation>Сохранить сеанс</translation>
    </message>
    <message>
        <source>The chart “%1” was cleared after some of these runs.</source>
        <translation>График «%1» был очищен после части этих расчётов.</translation>
    </message>
    <message>
        <source>A session keeps every run whole: opened, it shows their points in every chart again.</source>
        <translation>Сеанс хранит каждый расчёт целиком: при открытии их точки снова появятся на всех графиках.</translation>
    </message>
    <message>
        <source>Sessions (*.%1)</source>
        <translation>Сеансы (*.%1)</translation>
    </message>
    <message>
        <source>session</source>
        <translation>сеанс</translation>
    </message>
    <message>
        <source>Cannot save session</source>
        <translation>Не удалось сохранить сеанс</translation>
    </message>
    <message>
        <source>The session “%1” could not be saved: %2.</source>
        <translation>Не удалось сохранить сеанс «%1»: %2.</translation>
    </message>
    <message>
        <source>Open session</source>
        <translation>Открыть сеанс</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Cannot open session</source>
        <translation>Не удалось открыть сеанс</translation>
    </message>
    <message>
        <source>Open the session “%1”?</source>
        <translation>Открыть сеанс «%1»?</translation>
    </message>
    <message>
        <source>The runs in the charts now are discarded, and the session&apos;s runs are made again in their place.</source>
        <translation>Расчёты, показанные сейчас на графиках, будут удалены, а на их месте заново выполнены расчёты сеанса.</translation>
    </message>
    <message numerus="yes">
        <source>The session “%1” is open; %n of its runs failed, as when they were made.</source>
        <translation>
            <numerusform>Сеанс «%1» открыт; %n его расчёт завершился ошибкой, как и при первом выполнении.</numerusform>
            <numerusform>Сеанс «%1» открыт; %n его расчёта завершились ошибкой, как и при первом выполнении.</numerusform>
            <numerusform>Сеанс «%1» открыт; %n его расчётов завершились ошибкой, как и при первом выполнении.</numerusform>
        </translation>
    </message>
    <message>
        <source>The session “%1” is open, but not every run came out as the file says.</source>
        <translation>Сеанс «%1» открыт, но не все расчёты дали то, что записано в файле.</translation>
    </message>
    <message>
        <source>… and %1 more (see the details).</source>
        <translation>… и ещё %1 (см. подробности).</translation>
    </message>
    <message>
        <source>The file was written by version %1 computing in “%2”; this version computes in “%3”.</source>
        <translation>Файл записан версией %1 с арифметикой «%2»; эта версия считает в арифметике «%3».</translation>
    </message>
</context>
<context>
    <name>RunTableModel</name>
    <message>
        <source>Run</source>
        <translation>Расчёт</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Итог</translation>
    </message>
    <message>
        <source>Soluble points</source>
        <translation>Точек растворимых</translation>
    </message>
    <message>
        <source>Suspended points</source>
        <translation>Точек взвешенных</translation>
    </message>
    <message>
        <source>Total points</source>
        <translation>Точек общего</translation>
    </message>
</context>
<context>
    <name>RunText</name>
    <message>
        <source>run %1: %2</source>
        <translation>расчёт %1: %2</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>завершён</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>отменён</translation>
    </message>
    <message>
        <source>stopped by the point budget</source>
        <translation>остановлен лимитом точек</translation>
    </message>
</context>
<context>
    <name>RunsWindow</name>
    <message>
        <source>Runs</source>
        <translation>Расчёты</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Выделить всё</translation>
    </message>
</context>
<context>
    <name>SeriesFullError</name>
    <message>
        <source>A chart holds at most %1 points per series; the run stopped there</source>
        <translation>График вмещает не более %1 точек в серии; расчёт остановлен на этом месте</translation>
    </message>
</context>
<context>
    <name>SessionCheck</name>
    <message>
        <source>error “%1”</source>
        <translation>ошибка «%1»</translation>
    </message>
    <message>
        <source>%1 (%2, %3 and %4 points)</source>
        <translation>%1 (%2, %3 и %4 точек)</translation>
    </message>
    <message>
        <source>run %1: in the file %2; made again, %3.</source>
        <translation>расчёт %1: в файле — %2; при повторе — %3.</translation>
    </message>
    <message>
        <source>run %1 was not made: the opening was cancelled.</source>
        <translation>расчёт %1 не выполнен: открытие отменено.</translation>
    </message>
    <message>
        <source>runs %1 to %2 were not made: the opening was cancelled.</source>
        <translation>расчёты с %1 по %2 не выполнены: открытие отменено.</translation>
    </message>
    <message>
        <source>run %1 was not made: there was not enough memory.</source>
        <translation>расчёт %1 не выполнен: не хватило памяти.</translation>
    </message>
    <message>
        <source>runs %1 to %2 were not made: there was not enough memory.</source>
        <translation>расчёты с %1 по %2 не выполнены: не хватило памяти.</translation>
    </message>
</context>
<context>
    <name>SessionFile</name>
    <message>
        <source>The session “%1” could not be opened: %2.</source>
        <translation>Не удалось открыть сеанс «%1»: %2.</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>это папка</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>it is larger than %1 MiB, the most a session file holds</source>
        <translation>он больше %1 МиБ — наибольшего размера файла сеанса</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Not enough memory to finish that; the fields and the charts keep what they held</source>
        <translation>Недостаточно памяти, чтобы завершить действие; поля и графики сохранили прежнее содержимое</translation>
    </message>
</context>
<context>
    <name>TChart</name>
    <message>
        <source>Left drag: zoom in (up or left: show everything)
Right drag: scroll
Wheel: zoom around the mouse
Double click: show everything
Right click: the chart&apos;s menu</source>
        <translation>Левой кнопкой: увеличить (вверх или влево: показать всё)
Правой кнопкой: прокрутка
Колесо: масштаб вокруг указателя
Двойной щелчок: показать всё
Правый щелчок: меню графика</translation>
    </message>
    <message>
        <source>zoomed</source>
        <translation>масштаб изменён</translation>
    </message>
    <message>
        <source>%1: 1 point, step %2, load %3.</source>
        <translation>%1: 1 точка, шаг %2, нагрузка %3.</translation>
    </message>
    <message>
        <source>%1: %2 points, from step %3 load %4 to step %5 load %6, lowest load %7, highest load %8.</source>
        <translation>%1: точек — %2, от шага %3 с нагрузкой %4 до шага %5 с нагрузкой %6, наименьшая нагрузка %7, наибольшая %8.</translation>
    </message>
    <message>
        <source>No points.</source>
        <translation>Точек нет.</translation>
    </message>
    <message>
        <source>%1
Step %2
Load %3</source>
        <translation>%1
Шаг %2
Нагрузка %3</translation>
    </message>
    <message>
        <source>%1, %2
Step %3
Load %4</source>
        <translation>%1, %2
Шаг %3
Нагрузка %4</translation>
    </message>
    <message numerus="yes">
        <source>… %Ln more</source>
        <translation>
            <numerusform>… ещё %Ln</numerusform>
            <numerusform>… ещё %Ln</numerusform>
            <numerusform>… ещё %Ln</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 · %2
Step %3
Load %4</source>
        <translation>%1 · %2
Шаг %3
Нагрузка %4</translation>
    </message>
    <message>
        <source>%1, %2 · %3
Step %4
Load %5</source>
        <translation>%1, %2 · %3
Шаг %4
Нагрузка %5</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Runs the model on the five numbers and adds the resulting points to the three charts</source>
        <translation>Выполняет расчёт по пяти числам и добавляет полученные точки на три графика</translation>
    </message>
    <message>
        <source>Not enough memory to go on with the run; it stopped there and the charts keep the points it added. Clearing a chart (right click, Clear chart) gives memory back</source>
        <translation>Недостаточно памяти, чтобы продолжить расчёт; он остановлен на этом, а графики сохранили добавленные им точки. Очистка графика (правый щелчок, «Очистить график») освобождает память</translation>
    </message>
    <message>
        <source>Not enough memory to start a run. Clearing a chart (right click, Clear chart) gives memory back</source>
        <translation>Недостаточно памяти, чтобы начать расчёт. Очистка графика (правый щелчок, «Очистить график») освобождает память</translation>
    </message>
    <message>
        <source>Not enough memory to make every run of the session again; the run that met the limit stopped there, keeping the points it added, and the runs after it were not made. Clearing a chart (right click, Clear chart) gives memory back</source>
        <translation>Недостаточно памяти, чтобы заново выполнить все расчёты сеанса: расчёт, упёршийся в предел, остановлен, его точки сохранены, а следующие за ним расчёты не выполнены. Очистка графика (правый щелчок, «Очистить график») освобождает память</translation>
    </message>
</context>
<context>
    <name>TLineSeries</name>
    <message>
        <source>The chart “%1” holds at most %2 points per series; the run stopped there. Clearing the chart (right click, Clear chart) lets runs go on</source>
        <translation>График «%1» вмещает не более %2 точек в серии; расчёт остановлен на этом. Очистка графика (правый щелчок, «Очистить график») позволит продолжить расчёты</translation>
    </message>
</context>
<context>
    <name>WindowShortcuts</name>
    <message>
        <source>The chart&apos;s menu</source>
        <translation>Меню графика</translation>
    </message>
    <message>
        <source>%1: which chart?</source>
        <translation>%1: какой график?</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>This help</source>
        <translation>Эта справка</translation>
    </message>
    <message>
        <source>Left drag down and right</source>
        <translation>Тянуть левой кнопкой вниз и вправо</translation>
    </message>
    <message>
        <source>Zoom into the rectangle</source>
        <translation>Увеличить прямоугольник</translation>
    </message>
    <message>
        <source>Left drag up or left</source>
        <translation>Тянуть левой кнопкой вверх или влево</translation>
    </message>
    <message>
        <source>Show everything again</source>
        <translation>Снова показать всё</translation>
    </message>
    <message>
        <source>Right drag</source>
        <translation>Тянуть правой кнопкой</translation>
    </message>
    <message>
        <source>Scroll</source>
        <translation>Прокрутка</translation>
    </message>
    <message>
        <source>Wheel</source>
        <translation>Колесо</translation>
    </message>
    <message>
        <source>Zoom around the mouse</source>
        <translation>Масштаб вокруг указателя</translation>
    </message>
    <message>
        <source>Double click</source>
        <translation>Двойной щелчок</translation>
    </message>
    <message>
        <source>Right click</source>
        <translation>Правый щелчок</translation>
    </message>
    <message>
        <source>Keys act on the chart under the mouse pointer, or ask which chart.</source>
        <translation>Клавиши действуют на график под указателем мыши или спрашивают, какой график.</translation>
    </message>
    <message>
        <source>The mouse on a chart:</source>
        <translation>Мышь на графике:</translation>
    </message>
    <message>
        <source>Keys and mouse</source>
        <translation>Клавиши и мышь</translation>
    </message>
    <message>
        <source>Shift+Wheel</source>
        <translation>Shift+колесо</translation>
    </message>
    <message>
        <source>Scroll the window, when it is smaller than its contents</source>
        <translation>Прокрутка окна, если оно меньше содержимого</translation>
    </message>
</context>
<context>
    <name>chart</name>
    <message>
        <source>Cannot save</source>
        <translation>Сохранение невозможно</translation>
    </message>
    <message>
        <source>The file “%1” could not be written: %2.</source>
        <translation>Не удалось записать файл «%1»: %2.</translation>
    </message>
    <message>
        <source>the content could not be produced</source>
        <translation>не удалось создать содержимое</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>это папка, а не файл</translation>
    </message>
    <message>
        <source>it is a named pipe, not a regular file</source>
        <translation>это именованный канал, а не обычный файл</translation>
    </message>
    <message>
        <source>it is a device, not a regular file</source>
        <translation>это устройство, а не обычный файл</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>это сокет, а не обычный файл</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>the file can only be written whole, once</source>
        <translation>файл можно записать только целиком и один раз</translation>
    </message>
    <message>
        <source>the file took no more bytes</source>
        <translation>файл не принял больше ни одного байта</translation>
    </message>
    <message>
        <source>the file was not open</source>
        <translation>файл не был открыт</translation>
    </message>
    <message>
        <source>the file holds %1 of the %2 bytes written</source>
        <translation>в файле %1 из %2 записанных байт</translation>
    </message>
    <message>
        <source>there was not enough memory to produce it</source>
        <translation>не хватило памяти, чтобы создать его содержимое</translation>
    </message>
</context>
<context>
    <name>chart::BackgroundExport</name>
    <message>
        <source>Export data</source>
        <translation>Экспорт данных</translation>
    </message>
    <message>
        <source>Exporting “%1”…</source>
        <translation>Экспорт в «%1»…</translation>
    </message>
    <message>
        <source>“%1” is still being exported.</source>
        <translation>Экспорт в «%1» ещё не завершён.</translation>
    </message>
    <message numerus="yes">
        <source>%n files are still being exported.</source>
        <translation>
            <numerusform>Экспорт в %n файл ещё не завершён.</numerusform>
            <numerusform>Экспорт в %n файла ещё не завершён.</numerusform>
            <numerusform>Экспорт в %n файлов ещё не завершён.</numerusform>
        </translation>
    </message>
    <message>
        <source>Wait until the export is written, then close; or cancel it, and the earlier file stays as it was.</source>
        <translation>Дождитесь окончания записи, и окно закроется; или отмените экспорт, и прежний файл останется как был.</translation>
    </message>
    <message>
        <source>Wait</source>
        <translation>Подождать</translation>
    </message>
    <message>
        <source>Cancel export</source>
        <translation>Отменить экспорт</translation>
    </message>
</context>
</TS>
