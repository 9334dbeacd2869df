/*
 * Builds the dialog from its template resource, under the given parent.
 */
#include "app/AboutBox.h"

#include "resources/ResourceIds.h"

CAboutBox::CAboutBox(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}
