; The per-user setup of Fendrel: no elevation, installs into the user's programs folder, keeps
; the web view data folder across upgrades and, unless asked otherwise, across removal.
;
; makensis -DVERSION=1.1.0 -DEXE=<fendrel.exe> -DICON=<icon.ico> -DNOTICES=<notices.txt>
;          -DWIZARD_BITMAP=<164 x 314 picture.bmp> -DOUTFILE=<setup.exe>
;          [-DSIGN=<command signing the file named after it>] setup.nsi
; Silent install: /S (add /DESKTOPSHORTCUT for a desktop shortcut); silent removal:
; uninstall.exe /S, and /REMOVEDATA to delete the user's data folder too (add _?=<install folder>
; to wait for the removal and get its exit code). While Fendrel runs from the install folder
; nothing is changed: interactive runs ask the user to close it, silent ones end with exit code 3.
; When the per-machine MSI is installed the setup refuses (silent: exit code 4).
; Interactive runs: a welcome saying what the run does (install, or upgrade the installed version
; in its folder), the runtime page when no runtime is found, the components, the folder (not on
; an upgrade), the installation and a finish page that can start Fendrel.
; A 64-bit setup for a 64-bit program (and Wine's 64-bit prefixes run nothing else).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
; A file that cannot be replaced stops the install instead of being left at its old version.
AllowSkipFiles off
; Installed files carry the install's dates, never the build machine's.
SetDateSave off

!ifndef VERSION | EXE | ICON | NOTICES | WIZARD_BITMAP | OUTFILE
    !error "VERSION, EXE, ICON, NOTICES, WIZARD_BITMAP and OUTFILE must be defined"
!endif

!define PRODUCT "Fendrel"
!define PUBLISHER "fendrel"
!define IDENTIFIER "com.fendrel.desktop"
; What the shortcuts say of the program, in the words of the Linux menu entry.
!define DESCRIPTION "Desktop access to your parish's church records"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define DOWNLOAD_PAGE "https://developer.microsoft.com/en-us/microsoft-edge/webview2"
; The exit code of a silent setup that found the per-machine package installed.
!define EXIT_OTHER_PACKAGE 4
; The key the per-machine package writes, which tells it is installed.
!define MACHINE_PACKAGE_KEY "Software\fendrel\Fendrel"
!define OTHER_PACKAGE_TEXT "${PRODUCT} is already installed for all users of this computer from its MSI package.$\n$\nRemove that installation (Settings, Apps) before installing ${PRODUCT} with this setup."
; The exit code of a silent run that found Fendrel running and changed nothing.
!define EXIT_PROGRAM_RUNNING 3
!define PROGRAM_RUNNING_TEXT "${PRODUCT} is running from $INSTDIR.$\n$\nClose ${PRODUCT}, then choose Retry; Cancel stops without changing anything."
; The shell's own words when it finds no runtime, around the download page's link.
!define RUNTIME_MISSING_BEFORE_LINK "Could not find the WebView2 Runtime.$\r$\n$\r$\nMake sure it is installed or download it from"
!define RUNTIME_MISSING_AFTER_LINK "You may have it installed on another user account, but it is not available for this one."

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

!ifdef SIGN
    ; A file that fails to sign fails the build.
    !finalize '"${SIGN}" "%1"' = 0
    !uninstfinalize '"${SIGN}" "%1"' = 0
!endif

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WordFunc.nsh
!include nsDialogs.nsh
!include "webview2_runtime.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\fendrel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"

Var Upgrading
Var RuntimeFound
; What the pages say, set by .onInit for a fresh install or an upgrade.
Var WelcomeText
Var ComponentsClick
; The button that starts the installation when the directory page is skipped.
Var StartButton
Var FinishText

; Says what this run does: install, or upgrade the installed version in its folder.
!define MUI_WELCOMEPAGE_TEXT "$WelcomeText$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
; Only when no runtime is found: the program can be installed all the same, and the runtime
; afterwards.
Page custom RuntimeMissingPage
!define MUI_COMPONENTSPAGE_TEXT_TOP "Check the components you want to install and uncheck the components you don't want to install. $ComponentsClick"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowComponentsPage
!insertmacro MUI_PAGE_COMPONENTS
; An upgrade goes into the folder of the installed version: no other is offered.
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipDirectoryOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$FinishText$\r$\n$\r$\nClick Finish to close Setup."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Waits until no Fendrel runs from the install folder: a running program cannot be replaced or
; removed. Its file can be opened for writing only when no process runs it. The user closes it
; and retries, or cancels; a silent run cancels.
!macro WAIT_UNTIL_PROGRAM_CLOSED un
Function ${un}WaitUntilProgramClosed
    retry:
    IfFileExists "$INSTDIR\fendrel.exe" 0 closed
    ClearErrors
    FileOpen $0 "$INSTDIR\fendrel.exe" a
    IfErrors running
    FileClose $0
    Goto closed
    running:
    MessageBox MB_ICONEXCLAMATION|MB_RETRYCANCEL "${PROGRAM_RUNNING_TEXT}" /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_PROGRAM_RUNNING}
    Quit
    closed:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_PROGRAM_CLOSED ""
!insertmacro WAIT_UNTIL_PROGRAM_CLOSED "un."

Function RuntimeMissingPage
    ${If} $RuntimeFound == "1"
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "WebView2 Runtime" "${PRODUCT} shows its pages through the WebView2 Runtime."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 36u "${RUNTIME_MISSING_BEFORE_LINK}"
    Pop $0
    ${NSD_CreateLink} 0 38u 100% 12u "${DOWNLOAD_PAGE}"
    Pop $0
    ${NSD_OnClick} $0 OpenDownloadPage
    ${NSD_CreateLabel} 0 56u 100% 24u "${RUNTIME_MISSING_AFTER_LINK}"
    Pop $0
    nsDialogs::Show
FunctionEnd

Function OpenDownloadPage
    ; The click handler's control handle, which nothing here needs.
    Pop $0
    ExecShell "open" "${DOWNLOAD_PAGE}"
FunctionEnd

; Over an installed Fendrel the directory page is skipped and this page starts the installation:
; its button says how. A fresh install keeps "Next", the directory page's "Install" following.
Function ShowComponentsPage
    ${If} $Upgrading == "1"
        GetDlgItem $0 $HWNDPARENT 1
        SendMessage $0 ${WM_SETTEXT} 0 "STR:$StartButton"
    ${EndIf}
FunctionEnd

Function SkipDirectoryOnUpgrade
    ${If} $Upgrading == "1"
        Abort
    ${EndIf}
FunctionEnd

Section "${PRODUCT}" SectionProgram
    SectionIn RO
    ; Checked again here: the program may have been started while the pages were shown.
    Call WaitUntilProgramClosed
    SetOutPath "$INSTDIR"
    File "/oname=fendrel.exe" "${EXE}"
    File "/oname=THIRD-PARTY-NOTICES.txt" "${NOTICES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\fendrel.exe" "" "" 0 "" "" "${DESCRIPTION}"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\fendrel.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Desktop shortcut" SectionDesktopShortcut
    CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\fendrel.exe" "" "" 0 "" "" "${DESCRIPTION}"
SectionEnd

Section "un.${PRODUCT}" SectionUninstallProgram
    SectionIn RO
    Delete "$INSTDIR\fendrel.exe"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    ; This is a copy of the uninstaller; the one in the folder started it and may still be
    ; ending, and a running program's file cannot be deleted: a few seconds' grace.
    StrCpy $0 0
    remove_uninstaller:
    Delete "$INSTDIR\uninstall.exe"
    ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ${AndIf} $0 < 50
        IntOp $0 $0 + 1
        Sleep 100
        Goto remove_uninstaller
    ${EndIf}
    ; Only when empty: the user may have chosen a folder that holds other things too.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Off unless asked for: the web view data holds the user's sign-in state and stored records.
Section /o "un.Remove my ${PRODUCT} data (sign-in and stored pages)" SectionRemoveData
    RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
SectionEnd

; After the sections, whose indices they use.
Function .onInit
    SetShellVarContext current
    SetRegView 64
    ; One of the two packages at a time: they would share the user's data folder.
    ClearErrors
    ReadRegDWORD $0 HKLM "${MACHINE_PACKAGE_KEY}" "StartMenuShortcut"
    ${IfNot} ${Errors}
        MessageBox MB_ICONSTOP|MB_OK "${OTHER_PACKAGE_TEXT}" /SD IDOK
        SetErrorLevel ${EXIT_OTHER_PACKAGE}
        Quit
    ${EndIf}
    ; An upgrade goes where the installed version is.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
        StrCpy $Upgrading "1"
        Call WaitUntilProgramClosed
    ${EndIf}
    Call DescribeTheInstall
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/DESKTOPSHORTCUT" $2
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SectionDesktopShortcut}
    ${EndIf}
    ; The program needs the runtime to show anything; its page says so when it is missing.
    Call WebView2RuntimeFound
    StrCpy $RuntimeFound $R1
FunctionEnd

; The words of the welcome, components and finish pages: over an installed Fendrel they name
; its version (when its registration says it) and its folder, and say whether this run upgrades
; it, installs the same version again or replaces a newer one.
Function DescribeTheInstall
    ${If} $Upgrading == "1"
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
        ; 0: the same version, 1: a newer one, 2: an older one (also when none is recorded).
        StrCpy $1 2
        ${If} $0 != ""
            ${VersionCompare} $0 "${VERSION}" $1
        ${EndIf}
        ${If} $1 == 0
            StrCpy $WelcomeText "${PRODUCT} ${VERSION} is already installed in $INSTDIR.$\r$\n$\r$\nThis setup installs it again. Your sign-in and stored pages are kept."
            StrCpy $StartButton "&Install"
            StrCpy $ComponentsClick "Click Install to install it again."
            StrCpy $FinishText "${PRODUCT} ${VERSION} has been installed again."
        ${ElseIf} $1 == 1
            StrCpy $WelcomeText "${PRODUCT} $0, a newer version, is installed in $INSTDIR.$\r$\n$\r$\nThis setup replaces it with ${PRODUCT} ${VERSION}. Your sign-in and stored pages are kept."
            StrCpy $StartButton "&Install"
            StrCpy $ComponentsClick "Click Install to replace it."
            StrCpy $FinishText "${PRODUCT} ${VERSION} has replaced the newer version."
        ${Else}
            ${If} $0 != ""
                StrCpy $0 " $0"
            ${EndIf}
            StrCpy $WelcomeText "${PRODUCT}$0 is installed in $INSTDIR.$\r$\n$\r$\nThis setup upgrades it to ${PRODUCT} ${VERSION}. Your sign-in and stored pages are kept."
            StrCpy $StartButton "&Upgrade"
            StrCpy $ComponentsClick "Click Upgrade to start the upgrade."
            StrCpy $FinishText "${PRODUCT} has been upgraded to ${VERSION}."
        ${EndIf}
    ${Else}
        StrCpy $WelcomeText "This setup installs ${PRODUCT} ${VERSION} for you alone, in your own programs folder: it needs no administrator rights."
        StrCpy $ComponentsClick "Click Next to continue."
        StrCpy $FinishText "${PRODUCT} ${VERSION} has been installed on your computer."
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext current
    SetRegView 64
    Call un.WaitUntilProgramClosed
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/REMOVEDATA" $2
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SectionRemoveData}
    ${EndIf}
FunctionEnd
