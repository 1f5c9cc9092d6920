/* Lists the shown top-level windows as Windows keeps them, one a line: the window's title, its
 * class, its style and its extended style (in hexadecimal), separated by tabs, in UTF-8; after
 * each, its child windows that hold text (a message box's words), one a line: "child", the
 * child's class and its text. What X shows of a window under Wine is Wine's reading of those
 * styles; the end-to-end tests under Wine read them at the source (which buttons a title bar
 * offers, whether it is maximised, what a message box says). */

#include <stdio.h>
#include <windows.h>

static void print_utf8(const wchar_t* text)
{
    char utf8[4096];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    fputs(length > 0 ? utf8 : "", stdout);
}

static BOOL CALLBACK child(HWND window, LPARAM unused)
{
    (void)unused;
    wchar_t text[1024] = L"", name[256] = L"";
    if (GetWindowTextW(window, text, 1024) == 0)
        return TRUE;
    GetClassNameW(window, name, 256);
    for (wchar_t* c = text; *c; ++c)
        if (*c == L'\n' || *c == L'\r' || *c == L'\t')
            *c = L' ';
    fputs("child\t", stdout);
    print_utf8(name);
    putchar('\t');
    print_utf8(text);
    putchar('\n');
    return TRUE;
}

static BOOL CALLBACK list(HWND window, LPARAM unused)
{
    (void)unused;
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t title[512] = L"", name[256] = L"";
    GetWindowTextW(window, title, 512);
    GetClassNameW(window, name, 256);
    print_utf8(title);
    putchar('\t');
    print_utf8(name);
    printf("\t%08lx\t%08lx\n", (unsigned long)GetWindowLongW(window, GWL_STYLE),
        (unsigned long)GetWindowLongW(window, GWL_EXSTYLE));
    EnumChildWindows(window, child, 0);
    return TRUE;
}

int main(void)
{
    EnumWindows(list, 0);
    return fflush(stdout) == 0 ? 0 : 1;
}
