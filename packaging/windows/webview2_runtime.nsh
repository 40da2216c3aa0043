; Whether a WebView2 runtime is there for the installed fendrel.exe, found the way the shell's
; own loader finds one: a browser folder named by the environment or by policy (the machine's,
; then the user's; for fendrel.exe, then for every application), else the installed channels,
; stable to canary, each in the machine's then the user's registration (32-bit view), whose
; version is at least 86.0.616.0 and whose client DLL is on disk. Only the channels the release
; channel override allows count (the environment, then the policy: HKLM, then HKCU; fendrel.exe,
; then every application; text or number), as for the loader.
!include LogicLib.nsh
!include WordFunc.nsh

!define WEBVIEW2_CLIENT_DLL "EBWebView\x64\EmbeddedBrowserWebView.dll"
!define WEBVIEW2_POLICY_KEY "Software\Policies\Microsoft\Edge\WebView2\BrowserExecutableFolder"
!define WEBVIEW2_CHANNELS_POLICY_KEY "Software\Policies\Microsoft\Edge\WebView2\ReleaseChannels"
!define WEBVIEW2_CLIENT_STATE "SOFTWARE\Microsoft\EdgeUpdate\ClientState"

Var WebView2Folder
; The release channel override's text ("0,2": stable and dev); "" when none: every channel.
Var WebView2Channels

; $WebView2Folder: a folder named as the loader reads it; relative names are beside the program.
Function WebView2ResolveFolder
    StrCpy $0 $WebView2Folder 2 1
    StrCpy $1 $WebView2Folder 2
    ${If} $0 != ":\"
    ${AndIf} $1 != "\\"
        StrCpy $WebView2Folder "$INSTDIR\$WebView2Folder"
    ${EndIf}
FunctionEnd

; Sets $WebView2Folder to the named browser folder, or to "" when none is named.
Function WebView2NamedFolder
    ReadEnvStr $WebView2Folder "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"
    ${If} $WebView2Folder == ""
        SetRegView 64
        ReadRegStr $WebView2Folder HKLM "${WEBVIEW2_POLICY_KEY}" "fendrel.exe"
        ${If} $WebView2Folder == ""
            ReadRegStr $WebView2Folder HKLM "${WEBVIEW2_POLICY_KEY}" "*"
        ${EndIf}
        ${If} $WebView2Folder == ""
            ReadRegStr $WebView2Folder HKCU "${WEBVIEW2_POLICY_KEY}" "fendrel.exe"
        ${EndIf}
        ${If} $WebView2Folder == ""
            ReadRegStr $WebView2Folder HKCU "${WEBVIEW2_POLICY_KEY}" "*"
        ${EndIf}
    ${EndIf}
FunctionEnd

; In: $R0 the registered runtime folder. Out: $R1 "1" when it is a usable runtime.
Function WebView2UsableInstall
    StrCpy $R1 ""
    ; The version is the folder's last component (trailing separators ignored).
    StrCpy $R2 $R0
    ${Do}
        StrCpy $R3 $R2 1 -1
        ${IfThen} $R3 != "\" ${|} ${ExitDo} ${|}
        StrCpy $R2 $R2 -1
    ${Loop}
    ${WordFind} $R2 "\" "-1" $R3
    ${If} $R3 == $R2
        Return  ; no separator: not a folder path
    ${EndIf}
    ClearErrors
    ${WordFind} $R3 "." "E*" $R4
    ${If} ${Errors}
    ${OrIf} $R4 != 3
        Return  ; a version has four parts
    ${EndIf}
    ${VersionCompare} $R3 "86.0.616.0" $R4
    ${If} $R4 == 2
        Return  ; too old to host the shell
    ${EndIf}
    ${If} ${FileExists} "$R0\${WEBVIEW2_CLIENT_DLL}"
        StrCpy $R1 "1"
    ${EndIf}
FunctionEnd

!macro WEBVIEW2_CHANNELS_POLICY ROOT NAME
    ${If} $WebView2Channels == ""
        ReadRegStr $WebView2Channels ${ROOT} "${WEBVIEW2_CHANNELS_POLICY_KEY}" "${NAME}"
    ${EndIf}
    ${If} $WebView2Channels == ""
        ClearErrors
        ReadRegDWORD $R9 ${ROOT} "${WEBVIEW2_CHANNELS_POLICY_KEY}" "${NAME}"
        ${IfNot} ${Errors}
            StrCpy $WebView2Channels $R9
        ${EndIf}
    ${EndIf}
!macroend

Function WebView2ReadChannels
    ReadEnvStr $WebView2Channels "WEBVIEW2_RELEASE_CHANNELS"
    SetRegView 64
    !insertmacro WEBVIEW2_CHANNELS_POLICY HKLM "fendrel.exe"
    !insertmacro WEBVIEW2_CHANNELS_POLICY HKLM "*"
    !insertmacro WEBVIEW2_CHANNELS_POLICY HKCU "fendrel.exe"
    !insertmacro WEBVIEW2_CHANNELS_POLICY HKCU "*"
FunctionEnd

; In: $R7 a channel's index (0 stable, 1 beta, 2 dev, 3 canary). Out: $R8 "1" when the override
; allows it. The override lists indices separated by commas; an entry that is not an index from
; 0 to 3 stands for stable.
Function WebView2ChannelAllowed
    StrCpy $R8 "1"
    StrCmp $WebView2Channels "" allowed_done
    StrCpy $R8 ""
    StrCpy $R5 0   ; position in the text
    StrCpy $R6 ""  ; the entry's digits
    StrCpy $R4 "1" ; the entry has digits only
    next_char:
        StrCpy $R3 $WebView2Channels 1 $R5
        ${If} $R3 == ","
        ${OrIf} $R3 == ""
            StrCpy $R2 0
            ${If} $R4 == "1"
            ${AndIf} $R6 != ""
            ${AndIf} $R6 < 4
                IntOp $R2 $R6 + 0
            ${EndIf}
            ${If} $R2 == $R7
                StrCpy $R8 "1"
            ${EndIf}
            StrCmp $R3 "" allowed_done
            StrCpy $R6 ""
            StrCpy $R4 "1"
        ${ElseIf} $R3 == " "
            ; spaces around an entry do not count
        ${ElseIf} $R3 == "0"
        ${OrIf} $R3 == "1"
        ${OrIf} $R3 == "2"
        ${OrIf} $R3 == "3"
        ${OrIf} $R3 == "4"
        ${OrIf} $R3 == "5"
        ${OrIf} $R3 == "6"
        ${OrIf} $R3 == "7"
        ${OrIf} $R3 == "8"
        ${OrIf} $R3 == "9"
            StrCpy $R6 "$R6$R3"
        ${Else}
            StrCpy $R4 ""
        ${EndIf}
        IntOp $R5 $R5 + 1
        Goto next_char
    allowed_done:
FunctionEnd

!macro WEBVIEW2_TRY_CHANNEL INDEX GUID
    StrCpy $R7 ${INDEX}
    Call WebView2ChannelAllowed
    ${If} $R1 != "1"
    ${AndIf} $R8 == "1"
        ReadRegStr $R0 HKLM "${WEBVIEW2_CLIENT_STATE}\${GUID}" "EBWebView"
        ${If} $R0 != ""
            Call WebView2UsableInstall
        ${EndIf}
    ${EndIf}
    ${If} $R1 != "1"
    ${AndIf} $R8 == "1"
        ReadRegStr $R0 HKCU "${WEBVIEW2_CLIENT_STATE}\${GUID}" "EBWebView"
        ${If} $R0 != ""
            Call WebView2UsableInstall
        ${EndIf}
    ${EndIf}
!macroend

; Out: $R1 "1" when the shell will find a runtime.
Function WebView2RuntimeFound
    StrCpy $R1 ""
    Call WebView2NamedFolder
    ${If} $WebView2Folder != ""
        ; The stable browser's own folder is never a runtime: any letter case, separators
        ; either way, with or without a closing one.
        ${WordReplace} "$WebView2Folder\" "/" "\" "+" $R3
        ClearErrors
        ${WordFind} $R3 "\Edge\Application\" "E*" $R4
        ${IfNot} ${Errors}
            Return
        ${EndIf}
        Call WebView2ResolveFolder
        ${If} ${FileExists} "$WebView2Folder\${WEBVIEW2_CLIENT_DLL}"
            StrCpy $R1 "1"
        ${EndIf}
        Return
    ${EndIf}
    Call WebView2ReadChannels
    SetRegView 32
    !insertmacro WEBVIEW2_TRY_CHANNEL 0 "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
    !insertmacro WEBVIEW2_TRY_CHANNEL 1 "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"
    !insertmacro WEBVIEW2_TRY_CHANNEL 2 "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"
    !insertmacro WEBVIEW2_TRY_CHANNEL 3 "{65C35B14-6C1D-4122-AC46-7148CC9D6497}"
    SetRegView 64
FunctionEnd
