#pragma once
// The program's resource numbers: templates, strings, the icon and the controls. Control
// numbers belong to their dialog: 1008 and 1009 are buttons in the main dialog and edit boxes
// in the Setup dialog.

#define IDM_ABOUTBOX 0x0010          // window-menu entry; a multiple of 16 below 0xF000

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_KESTRUM_DIALOG 102
#define IDS_SOCKETS_INIT_FAILED 103
#define IDR_MAINFRAME 128
#define IDD_SETUP 129
#define IDD_PASSWORD 130

// Main dialog.
#define IDC_ERROR 1000
#define IDC_STATUS 1001
#define IDC_ANSWER 1003
#define IDC_GROUPS 1004
#define IDC_FIND 1005
#define IDC_LIST 1006
#define IDC_ABOUT 1007
#define IDC_SETUP 1008
#define IDC_CONNECT 1009
#define IDC_IN_DESCRIPTIONS 1021 // numbered after every older control of the program
#define IDC_FILTER 1024           // the filter box under the list, its count and its label
#define IDC_FILTER_COUNT 1025
#define IDC_FILTER_LABEL 1026

// Setup dialog.
#define IDC_SERVER 1008
#define IDC_TIMEOUT 1009
#define IDC_PORT 1010
#define IDC_FAST 1011
#define IDC_SECURITY_NONE 1012      // the three radio buttons of one group, in this order
#define IDC_SECURITY_TLS 1013
#define IDC_SECURITY_STARTTLS 1014
#define IDC_USER 1015
#define IDC_PLAIN_LOGIN 1016
#define IDC_CAFILE 1022             // the CA file box
#define IDC_CAFILE_BROWSE 1023      // ... and its "B&rowse..." button

// Password dialog.
#define IDC_PASSWORD_SERVER 1017
#define IDC_PASSWORD_USER 1018
#define IDC_PASSWORD 1019
#define IDC_KEEP_PASSWORD 1020

// The result list's context menu (commands in the range the class library leaves to programs).
#define ID_ROWS_OPEN 32771
#define ID_ROWS_COPY 32772
#define ID_ROWS_COPY_LINK 32773
#define ID_ROWS_SELECT_ALL 32774
#define ID_ROWS_SAVE_AS 32775
