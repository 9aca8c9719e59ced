<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>NAudiometerReportInfoEdit</name>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>内容设置</source>
        <translation>Content Setting</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>测试医师：</source>
        <translation>Testing Physician:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>文字签名</source>
        <translation>Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>电子签名</source>
        <translation>E-Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>手写签名</source>
        <translation>Handwritten Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>不显示</source>
        <translation>None</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>名称设定：</source>
        <translation>Name Setting:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>测试医师</source>
        <translation>Testing Physician</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>医师签名：</source>
        <translation>Physician signature:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>医师签名</source>
        <translation>Physician signature</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>诊断内容：</source>
        <translation>Diagnostic content:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>诊断结果</source>
        <translation>Diagnosis</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>测试编号：</source>
        <translation>Test Number:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>测试日期：</source>
        <translation>Test date:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>测试设备：</source>
        <translation>Test Device:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>打印日期：</source>
        <translation>Printing Date:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>固定文字：</source>
        <translation>Fixed Text:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>图例：</source>
        <translation>Figure:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>固定内容：</source>
        <translation>Fixed Content:</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>左对齐</source>
        <translation>Align Left</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>居中</source>
        <translation>Align Center</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>右对齐</source>
        <translation>Align Right</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NAudiometerReportInfoEdit.ui" line="2"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NAudiometerReportInfoEdit.cpp" line="21"/>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>NDiagnosticTmplCfg</name>
    <message>
        <location filename="../../forms/NDiagnosticTmplCfg.ui" line="2"/>
        <source>模板名称</source>
        <translation>Template Name</translation>
    </message>
    <message>
        <location filename="../../forms/NDiagnosticTmplCfg.ui" line="2"/>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <location filename="../../forms/NDiagnosticTmplCfg.ui" line="2"/>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <location filename="../../forms/NDiagnosticTmplCfg.ui" line="2"/>
        <location filename="../../reportcfg/NDiagnosticTmplCfg.cpp" line="183"/>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location filename="../../forms/NDiagnosticTmplCfg.ui" line="2"/>
        <source>纯音诊断模板</source>
        <translation>PT Test Diagnostic Template</translation>
    </message>
    <message>
        <location filename="../../forms/NDiagnosticTmplCfg.ui" line="2"/>
        <source>模板内容</source>
        <translation>Template Content</translation>
    </message>
    <message>
        <location filename="../../forms/NDiagnosticTmplCfg.ui" line="2"/>
        <source>备注</source>
        <translation>Remark</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NDiagnosticTmplCfg.cpp" line="75"/>
        <source>噪声聋诊断模板</source>
        <translation>Noise-deafness Diagnostic Template</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NDiagnosticTmplCfg.cpp" line="100"/>
        <source>添加模板</source>
        <translation>Add template</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NDiagnosticTmplCfg.cpp" line="133"/>
        <source>修改模板</source>
        <translation>Edit Template</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NDiagnosticTmplCfg.cpp" line="181"/>
        <source>是否删除诊断模板</source>
        <translation>Delete the diagnostic template</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NDiagnosticTmplCfg.cpp" line="182"/>
        <source>删除诊断模板</source>
        <translation>Delete Diagnostic Template</translation>
    </message>
</context>
<context>
    <name>NEditDiagnosticTmpl</name>
    <message>
        <location filename="../../forms/NEditDiagnosticTmpl.ui" line="2"/>
        <source>标题：</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <location filename="../../forms/NEditDiagnosticTmpl.ui" line="2"/>
        <source>内容：</source>
        <translation>Content:</translation>
    </message>
    <message>
        <location filename="../../forms/NEditDiagnosticTmpl.ui" line="2"/>
        <source>备注：</source>
        <translation>Remark:</translation>
    </message>
    <message>
        <location filename="../../forms/NEditDiagnosticTmpl.ui" line="2"/>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <location filename="../../forms/NEditDiagnosticTmpl.ui" line="2"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NEditDiagnosticTmpl.ui" line="2"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NEditDiagnosticTmpl.cpp" line="62"/>
        <source>模板标题不能为空</source>
        <translation>Template titel cannot be empty</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NEditDiagnosticTmpl.cpp" line="67"/>
        <source>模板内容不能为空</source>
        <translation>Template content cannot be empty</translation>
    </message>
</context>
<context>
    <name>NOAEReportInfoEdit</name>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>内容设置</source>
        <translation>Content Setting</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>测试医师：</source>
        <translation>Testing Physician:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>文字签名</source>
        <translation>Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>电子签名</source>
        <translation>E-Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>手写签名</source>
        <translation>Handwritten Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>不显示</source>
        <translation>None</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>名称设定：</source>
        <translation>Name Setting:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>测试医师</source>
        <translation>Testing Physician</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>医师签名：</source>
        <translation>Physician signature:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>医师签名</source>
        <translation>Physician signature</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>测试编号：</source>
        <translation>Test Number:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>创建日期：</source>
        <translation>Creation Date:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>测试设备：</source>
        <translation>Test Device:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>打印日期：</source>
        <translation>Printing Date:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>固定文字：</source>
        <translation>Fixed Text:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>固定内容：</source>
        <translation>Fixed Content:</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>左对齐</source>
        <translation>Align Left</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>居中</source>
        <translation>Align Center</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>右对齐</source>
        <translation>Align Right</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NOAEReportInfoEdit.ui" line="2"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NOAEReportInfoEdit.cpp" line="19"/>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>NONIDReportInfoEdit</name>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>内容设置</source>
        <translation>Content Setting</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>测试医师：</source>
        <translation>Testing Physician:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>文字签名</source>
        <translation>Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>电子签名</source>
        <translation>E-Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>手写签名</source>
        <translation>Handwritten Signature</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>不显示</source>
        <translation>None</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>名称设定：</source>
        <translation>Name Setting:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>测试医师</source>
        <translation>Testing Physician</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>医师签名：</source>
        <translation>Physician signature:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>主治医师</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>诊断内容：</source>
        <translation>Diagnostic content:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>诊断结果</source>
        <translation>Diagnosis</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>测试编号：</source>
        <translation>Test Number:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>测试日期：</source>
        <translation>Test date:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>测试设备：</source>
        <translation>Test Device:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>打印日期：</source>
        <translation>Printing Date:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>固定文字：</source>
        <translation>Fixed Text:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>固定内容：</source>
        <translation>Fixed Content:</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>左对齐</source>
        <translation>Align Left</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>居中</source>
        <translation>Align Center</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>右对齐</source>
        <translation>Align Right</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NONIDReportInfoEdit.ui" line="2"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NONIDReportInfoEdit.cpp" line="21"/>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>NReportCfg</name>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>表头区域</source>
        <translation>Header Area</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>自定义商标信息、报告名称，及调整排列位置和格式</source>
        <translation>Customize the logo, the report name, their arrangement and format</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>受试者信息区域</source>
        <translation>Subject Information Area</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>自定义受试者信息字体</source>
        <translation>Customize the font of the subject information</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>测试图表区域</source>
        <translation>Test Chart Area</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>测试图表取决于显示设置，请到显示设置下修改</source>
        <translation>The test chart follows the display settings; change it there</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>测试信息与诊断区域</source>
        <translation>Test Information and Diagnosis Area</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>打印机：</source>
        <translation>Printer:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>纸张：</source>
        <translation>Paper:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>打印页边距：</source>
        <translation>Print Margins:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>(不在预览图中显示)</source>
        <translation>(not shown in the preview)</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>上：</source>
        <translation>Top:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>下：</source>
        <translation>Bottom:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>左：</source>
        <translation>Left:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>右：</source>
        <translation>Right:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>打印测试页</source>
        <translation>Test Print</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>纯音听力报告</source>
        <translation>Pure-tone report</translation>
    </message>
    <message>
        <location filename="../../forms/NReportCfg.ui" line="2"/>
        <source>噪声聋报告</source>
        <translation>Noise-deafness report</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="51"/>
        <source>    自定义显示的测试信息、诊断信息、图例、对照表格等</source>
        <translation>    Customize the test information, diagnosis, legend, comparison tables and more</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="53"/>
        <source>    自定义显示的测试信息、医师签名等</source>
        <translation>    Customize the test information, the doctor's signature and more</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="184"/>
        <location filename="../../reportcfg/NReportCfg.cpp" line="204"/>
        <source>页边距超出纸张大小，请减小页边距</source>
        <translation>The margins are larger than the paper; please reduce them</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="190"/>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="200"/>
        <source>没有可用的打印机</source>
        <translation>No printer is available</translation>
    </message>
    <message>
        <source>请选择打印机</source>
        <translation>Please select a printer</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="202"/>
        <source>打印机没有可用的纸张</source>
        <translation>The printer offers no paper size</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="227"/>
        <source>表头区域设置</source>
        <translation>Header Area Settings</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="234"/>
        <source>测试信息区域设置</source>
        <translation>Test Information Area Settings</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="236"/>
        <location filename="../../reportcfg/NReportCfg.cpp" line="238"/>
        <source>测试信息与诊断区域设置</source>
        <translation>Test Information and Diagnosis Area Settings</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="245"/>
        <source>受试者信息区域设置</source>
        <translation>Subject Information Area Settings</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportCfg.cpp" line="255"/>
        <location filename="../../reportcfg/NReportCfg.cpp" line="257"/>
        <source>测试图表区域设置</source>
        <translation>Test Chart Area Settings</translation>
    </message>
</context>
<context>
    <name>NReportHeadEdit</name>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>样式1</source>
        <translation>Style 1</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>样式2</source>
        <translation>Style 2</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>样式3</source>
        <translation>Style 3</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>样式4</source>
        <translation>Style 4</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>样式5</source>
        <translation>Style 5</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>样式6</source>
        <translation>Style 6</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>商标</source>
        <translation>Logo</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>选择文件</source>
        <translation>Select File</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>恢复默认</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>宽度偏移：</source>
        <translation>Width Offset:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>调整：</source>
        <translation>Adjust:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>伸拉</source>
        <translation>Stretched</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>保留宽度</source>
        <translation>Keep Width</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>保留高度</source>
        <translation>Keep Height</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>高度偏移：</source>
        <translation>Height Offset:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>文本设置：</source>
        <translation>Text Setting:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>22</source>
        <translation>22</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>24</source>
        <translation>24</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>26</source>
        <translation>26</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>28</source>
        <translation>28</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>32</source>
        <translation>32</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>36</source>
        <translation>36</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>48</source>
        <translation>48</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>72</source>
        <translation>72</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>加粗</source>
        <translation>Bold</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>下划线</source>
        <translation>Underline</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>左对齐</source>
        <translation>Align Left</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>居中</source>
        <translation>Align Center</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>右对齐</source>
        <translation>Align Right</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NReportHeadEdit.ui" line="2"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportHeadEdit.cpp" line="147"/>
        <source>Select an image</source>
        <translation>Select an image</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportHeadEdit.cpp" line="148"/>
        <source>Image Files (*.bmp *.jpg *jpeg *.png)</source>
        <translation>Image Files (*.bmp *.jpg *jpeg *.png)</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportHeadEdit.cpp" line="231"/>
        <source>表头文字过长，只保留了前%1个字</source>
        <translation>The header text is too long; only its first %1 characters were kept</translation>
    </message>
    <message>
        <source>表头文字过长，只保留了前%1个字，其格式和图片已去掉</source>
        <translation>The header text is too long; only its first %1 characters were kept, as plain text: its formatting and pictures were dropped</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportHeadEdit.cpp" line="312"/>
        <source>表头文字过长，只保留了前%1个字；诊断超过一行时，保留的字可能更少</source>
        <translation>The header text is too long; only its first %1 characters are kept, and fewer where the diagnosis runs to more than one line</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportHeadEdit.cpp" line="270"/>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
    <message>
        <source>表头文字中的图片过大（超过4096×4096像素），已略去。</source>
        <translation>A picture in the head text is too large (over 4096×4096 pixels) and was left out.</translation>
    </message>
    <message>
        <source>表头文字中的图片合计过大（合计超过4096×4096像素），已略去。</source>
        <translation>The pictures in the head text are too large together (over 4096×4096 pixels in all) and were left out.</translation>
    </message>
    <message>
        <source>表头文字中的图片解码代价过高（扫描、文字块或色深过多），已略去。</source>
        <translation>A picture in the head text costs too much to decode (too many scans, text chunks or too deep colours) and was left out.</translation>
    </message>
    <message>
        <source>表头文字中的图片不是普通文件（文件夹、设备或管道），已略去。</source>
        <translation>A picture in the head text is not a regular file (a folder, a device or a pipe) and was left out.</translation>
    </message>
    <message>
        <source>表头文字中的图片不是本系统可以读取的图片（BMP、JPEG、PNG），已略去。</source>
        <translation>A picture in the head text is not a picture the station reads (BMP, JPEG, PNG) and was left out.</translation>
    </message>
    <message>
        <source>另有%1张图片已略去。</source>
        <translation>%1 more pictures were left out.</translation>
    </message>
    <message>
        <source>表头文字中的以下图片无法读取，未能复制到配置文件夹，以后可能无法显示：</source>
        <translation>These pictures in the head text could not be read and were not copied into the configuration folder; they may not show later:</translation>
    </message>
    <message>
        <source>另有%1张图片无法读取。</source>
        <translation>%1 more pictures could not be read.</translation>
    </message>
</context>
<context>
    <name>NReportONIDChartCfg</name>
    <message>
        <location filename="../../forms/NReportONIDChartCfg.ui" line="2"/>
        <source>综合结果：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../forms/NReportONIDChartCfg.ui" line="2"/>
        <source>结果提示：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../forms/NReportONIDChartCfg.ui" line="2"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NReportONIDChartCfg.ui" line="2"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportONIDChartCfg.cpp" line="47"/>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>NReportPureToneChartCfg</name>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>图形配置</source>
        <translation>Graphic Config</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>受损级别：</source>
        <translation>Damage Level:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>仅当气导PTA选择WHO和ANSI显示受损级别</source>
        <translation>Only Air conduction PTA choose WHO and ANSI can show damage level</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>言语香蕉线：</source>
        <translation>Speech Banana Graph:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>言语字母图：</source>
        <translation>Speech Grapheme:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>校正曲线：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>表格配置</source>
        <translation>Table Config</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>数据表格：</source>
        <translation>Data Form:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>表格表头：</source>
        <translation>Table Header:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>校正表格：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>区域调整</source>
        <translation>Band Adjustment</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>伸拉填满：</source>
        <translation>Stretch and Fill:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="2"/>
        <source>伸拉填满可扩大图表区域空间
伸拉效果需返回报告预览</source>
        <translation>Stretch to fill to enlarge the chart area space，Stretch effect should be returned to report preview</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="3"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NReportPureToneChartCfg.ui" line="3"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportPureToneChartCfg.cpp" line="73"/>
        <source>仅气导PTA选择WHO和ANSI可显示受损级别</source>
        <translation>Only Air conduction PTA choose WHO and ANSI can show damage level</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportPureToneChartCfg.cpp" line="124"/>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>NReportSubjectEdit</name>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>显示模式</source>
        <translation>Display Mode</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>行数：</source>
        <translation>linage:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>两行</source>
        <translation>Tow row</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>三行</source>
        <translation>Triplex row</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>空白受试者使用横线：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>边距调整</source>
        <translation>Margin adjustment</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>左边距：</source>
        <translation>Left Margin:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>右边距：</source>
        <translation>Right Margin:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>上边距：</source>
        <translation>Top Margin:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>下边距：</source>
        <translation>Bottom Margin:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>文本设置</source>
        <translation>Text setting</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>字体：</source>
        <translation>Typeface:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>22</source>
        <translation>22</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>24</source>
        <translation>24</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>26</source>
        <translation>26</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>28</source>
        <translation>28</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>32</source>
        <translation>32</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>36</source>
        <translation>36</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>48</source>
        <translation>48</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>72</source>
        <translation>72</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>加粗</source>
        <translation>Bold</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>下划线</source>
        <translation>Underline</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>行距：</source>
        <translation>Lineheight:</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>1倍行距</source>
        <translation>1 time lineheight</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>1.5倍行距</source>
        <translation>1.5 time lineheight</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>2倍行距</source>
        <translation>Twice lineheight</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>2.5倍行距</source>
        <translation>2.5 times lineheight</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>3倍行距</source>
        <translation>Triple lineheight</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../../forms/NReportSubjectEdit.ui" line="2"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../reportcfg/NReportSubjectEdit.cpp" line="160"/>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>ReportCfgSupport</name>
    <message>
        <source>保存失败：%1</source>
        <translation>Save failed: %1</translation>
    </message>
</context>
</TS>
