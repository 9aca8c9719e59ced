<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>NONIDCalculation</name>
    <message>
        <source>测试</source>
        <translation>Test </translation>
    </message>
</context>
<context>
    <name>NONIDTable</name>
    <message>
        <source>气导听阈已进行年龄性别修正</source>
        <translation>air thresholds corrected for age and sex</translation>
    </message>
    <message>
        <source>测试编号</source>
        <translation>Test Number</translation>
    </message>
    <message>
        <source>测试时间</source>
        <translation>Test Time</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>气导</source>
        <translation>Air</translation>
    </message>
    <message>
        <source>骨导</source>
        <translation>Bone</translation>
    </message>
</context>
<context>
    <name>NAudiometerTest</name>
    <message>
        <source>返回</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>更新诊断</source>
        <translation>Update Diagnostic</translation>
    </message>
    <message>
        <source>还原诊断</source>
        <translation>Restore diagnostic</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>受试者信息</source>
        <translation>Subject Information</translation>
    </message>
    <message>
        <source>诊断信息</source>
        <translation>Diagnostic Message</translation>
    </message>
    <message>
        <source>姓名：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>性别：</source>
        <translation>Gender:</translation>
    </message>
    <message>
        <source>出生日期：</source>
        <translation>Birthday:</translation>
    </message>
    <message>
        <source>测试年龄：</source>
        <translation>Age:</translation>
    </message>
    <message>
        <source>过敏史：</source>
        <translation>Allergies:</translation>
    </message>
    <message>
        <source>测试医师：</source>
        <translation>Physician:</translation>
    </message>
    <message>
        <source>诊断结果：</source>
        <translation>Diagnosis:</translation>
    </message>
    <message>
        <source>请输入诊断结果</source>
        <translation>Please enter your diagnosis</translation>
    </message>
    <message>
        <source>数据分析：</source>
        <translation>Analysis:</translation>
    </message>
    <message>
        <source>数据分析仅展示对测试数据的运算结果，不作为受试者的最终诊断依据</source>
        <translation>Data analysis only shows the calculation results of the test data, and is not used as the final diagnostic basis of the subjects</translation>
    </message>
    <message>
        <source>纯音听力测试</source>
        <translation>PT Test</translation>
    </message>
    <message>
        <source>【浏览中】</source>
        <translation>[Visiting]</translation>
    </message>
    <message>
        <source>【测试中】</source>
        <translation>[Testing]</translation>
    </message>
    <message>
        <source>【已完成】</source>
        <translation>[Completed]</translation>
    </message>
    <message>
        <source>【生成中】</source>
        <translation>[Building]</translation>
    </message>
    <message>
        <source>测试设备</source>
        <translation>Test Device</translation>
    </message>
    <message>
        <source>测试编号</source>
        <translation>Test Number</translation>
    </message>
    <message>
        <source>测试日期</source>
        <translation>Test Date</translation>
    </message>
    <message>
        <source>请选择诊断模板</source>
        <translation>Select Template</translation>
    </message>
    <message>
        <source>信息未保存</source>
        <translation>Information not saved</translation>
    </message>
    <message>
        <source>该受试者数据尚未保存，直接返回将导致测试数据丢失，是否继续？</source>
        <translation>The data of this subject is not saved, and the test data will be lost if returned directly. Do you want to continue?</translation>
    </message>
    <message>
        <source>诊断信息尚未保存，直接返回将导致修改丢失，是否继续？</source>
        <translation>Diagnostic information has not been saved. Returning directly will result in loss of modification. Do you want to continue?</translation>
    </message>
    <message>
        <source>继续返回</source>
        <translation>Continue to back</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>受试者“%1”的%2尚未保存，关闭软件将导致测试数据丢失，是否继续关闭？</source>
        <translation>The %2 of subject "%1" is not saved. Closing the software will lose its test data. Continue closing?</translation>
    </message>
    <message>
        <source>受试者“%1”的%2的诊断信息尚未保存，关闭软件将导致修改丢失，是否继续关闭？</source>
        <translation>The diagnosis of the %2 of subject "%1" is not saved. Closing the software will lose the change. Continue closing?</translation>
    </message>
    <message>
        <source>继续关闭</source>
        <translation>Close Anyway</translation>
    </message>
    <message>
        <source>诊断覆盖</source>
        <translation>Diagnostic Coverage</translation>
    </message>
    <message>
        <source>原诊断内容将被覆盖，是否继续？</source>
        <translation>The original diagnosis will be overwritten. Do you want to continue?</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>保存测试数据</source>
        <translation>Save test data</translation>
    </message>
    <message>
        <source>导出报告</source>
        <translation>Export Report</translation>
    </message>
</context>
<context>
    <name>NItemTestToONID</name>
    <message>
        <source>详情</source>
        <translation>Detail</translation>
    </message>
    <message>
        <source>查看听力图</source>
        <translation>View Audiogram</translation>
    </message>
    <message>
        <source>(数据损坏)</source>
        <translation>(damaged)</translation>
    </message>
    <message>
        <source>该测试的数据已损坏，只显示可读取的部分，不能用于噪声聋评估。</source>
        <translation>The data of this test is damaged: only what can be read is shown, and the test cannot be used for a noise-induced deafness evaluation.</translation>
    </message>
    <message>
        <source>设备未知</source>
        <translation>None</translation>
    </message>
    <message>
        <source>(手动录入)</source>
        <translation>(manual)</translation>
    </message>
    <message>
        <source>该测试为手动录入，没有测试设备，无法确定设备型号，不能用于噪声聋评估。</source>
        <translation>This test was entered by hand: it has no test device, so the device model is unknown, and it cannot be used for a noise-induced deafness evaluation.</translation>
    </message>
</context>
</TS>
