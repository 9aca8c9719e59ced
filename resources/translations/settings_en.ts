<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>NAudiometerCfg</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>测试配置</source>
        <translation>Test Configuration</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>测试频率：</source>
        <translation type="unfinished">Test frequency:</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>PTA频率：</source>
        <translation>PTA frequency:</translation>
    </message>
    <message>
        <source>噪声聋：</source>
        <translation>噪声聋：</translation>
    </message>
    <message>
        <source>显示配置</source>
        <translation>Display Configuration</translation>
    </message>
    <message>
        <source>显示选择：</source>
        <translation>Display select:</translation>
    </message>
    <message>
        <source>年龄性别校正：</source>
        <translation>年龄性别校正：</translation>
    </message>
    <message>
        <source>报告打印配置</source>
        <translation>Report Printing Configuration</translation>
    </message>
    <message>
        <source>纯音听力报告</source>
        <translation>PT Test Report</translation>
    </message>
    <message>
        <source>噪声聋报告</source>
        <translation>Noise-deafness Report</translation>
    </message>
    <message>
        <source>打印机：</source>
        <translation>Printer:</translation>
    </message>
    <message>
        <source>纸&#x3000;张：</source>
        <translation>Paper:</translation>
    </message>
    <message>
        <source>数据对接</source>
        <translation>Data Butt</translation>
    </message>
    <message>
        <source>纯音报告上传：</source>
        <translation>PT Test Rport Upload:</translation>
    </message>
    <message>
        <source>纯音报告文件名：</source>
        <translation>PT Test Report Filename:</translation>
    </message>
    <message>
        <source>噪声聋报告上传：</source>
        <translation>Noise-deafness Report Upload:</translation>
    </message>
    <message>
        <source>噪声聋报告文件名：</source>
        <translation>Noise-deafness Report Filename:</translation>
    </message>
    <message>
        <source>数据对接配置需使用管理员用户修改</source>
        <translation>The data docking configuration needs to be modified by the administrator</translation>
    </message>
    <message>
        <source>诊断模板</source>
        <translation>Diagnostic Template</translation>
    </message>
    <message>
        <source>纯音听力诊断模板：</source>
        <translation>PT Test diagnostic template:</translation>
    </message>
    <message>
        <source>噪声聋诊断模板：</source>
        <translation>Noise-deafness diagnostic template:</translation>
    </message>
    <message>
        <source>诊断模板配置</source>
        <translation>Diagnostic Template Configuration</translation>
    </message>
    <message>
        <source>受损级别</source>
        <translation type="unfinished">Damage level</translation>
    </message>
    <message>
        <source>香蕉线</source>
        <translation type="unfinished">Banana graph</translation>
    </message>
    <message>
        <source>字母图</source>
        <translation type="unfinished">Speech Grapheme</translation>
    </message>
    <message>
        <source>左右耳反向</source>
        <translation type="unfinished">Left and right ear opposite</translation>
    </message>
    <message>
        <source>数据表格</source>
        <translation type="unfinished">Data form</translation>
    </message>
    <message>
        <source>表格表头</source>
        <translation type="unfinished">Table header</translation>
    </message>
    <message>
        <source>全部关闭</source>
        <translation type="unfinished">All off</translation>
    </message>
</context>
<context>
    <name>NAudiometerDispCfg</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>预览：</source>
        <translation>Preview:</translation>
    </message>
    <message>
        <source>图形配置</source>
        <translation>Graphic Config</translation>
    </message>
    <message>
        <source>受损级别：</source>
        <translation>Damage Level:</translation>
    </message>
    <message>
        <source>言语香蕉线：</source>
        <translation>Speech Banana Graph:</translation>
    </message>
    <message>
        <source>言语字母图：</source>
        <translation>Speech Grapheme:</translation>
    </message>
    <message>
        <source>左右耳反向：</source>
        <translation>Ear Opposite:</translation>
    </message>
    <message>
        <source>校正曲线：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据表格：</source>
        <translation>Data Form:</translation>
    </message>
    <message>
        <source>表格表头：</source>
        <translation>Table Header:</translation>
    </message>
    <message>
        <source>校正表格：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>仅气导PTA选择WHO和ANSI可显示受损级别</source>
        <translation>Only Air conduction PTA choose WHO and ANSI can show damage level</translation>
    </message>
    <message>
        <source>表格配置</source>
        <translation>Table Config</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>NAudiometerTestCfg</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>纯音听力测试配置：</source>
        <translation>PT Test Configuration:</translation>
    </message>
    <message>
        <source>测试频率：</source>
        <translation>Test frequency:</translation>
    </message>
    <message>
        <source>125Hz</source>
        <translation>125Hz</translation>
    </message>
    <message>
        <source>250Hz</source>
        <translation>250Hz</translation>
    </message>
    <message>
        <source>500Hz</source>
        <translation>500Hz</translation>
    </message>
    <message>
        <source>750Hz</source>
        <translation>750Hz</translation>
    </message>
    <message>
        <source>1KHz</source>
        <translation>1KHz</translation>
    </message>
    <message>
        <source>1.5KHz</source>
        <translation>1.5KHz</translation>
    </message>
    <message>
        <source>2KHz</source>
        <translation>2KHz</translation>
    </message>
    <message>
        <source>3KHz</source>
        <translation>3KHz</translation>
    </message>
    <message>
        <source>4KHz</source>
        <translation>4KHz</translation>
    </message>
    <message>
        <source>6KHz</source>
        <translation>6KHz</translation>
    </message>
    <message>
        <source>8KHz</source>
        <translation>8KHz</translation>
    </message>
    <message>
        <source>9KHz</source>
        <translation>9KHz</translation>
    </message>
    <message>
        <source>10KHz</source>
        <translation>10KHz</translation>
    </message>
    <message>
        <source>11.2KHz</source>
        <translation>11.2KHz</translation>
    </message>
    <message>
        <source>12.5KHz</source>
        <translation>12.5KHz</translation>
    </message>
    <message>
        <source>14KHz</source>
        <translation>14KHz</translation>
    </message>
    <message>
        <source>16KHz</source>
        <translation>16KHz</translation>
    </message>
    <message>
        <source>18KHz</source>
        <translation>18KHz</translation>
    </message>
    <message>
        <source>高频延伸：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>气导PTA计算标准：</source>
        <translation>Air PTA Standard:</translation>
    </message>
    <message>
        <source>世界卫生组织(WHO)标准</source>
        <translation>World Health Organization (WHO) Standards</translation>
    </message>
    <message>
        <source>美国国家标准协会(ANSI)标准</source>
        <translation>American National Standards Institute (ANSI) Standards</translation>
    </message>
    <message>
        <source>自定义(无法显示受损级别）</source>
        <translation>Custom(Cannot display damage level)</translation>
    </message>
    <message>
        <source>气导PTA计算频率：</source>
        <translation>Air PTA Frequency:</translation>
    </message>
    <message>
        <source>骨导PTA：</source>
        <translation>Bone PTA:</translation>
    </message>
    <message>
        <source>骨导PTA计算频率：</source>
        <translation>Bone PTA Frequency:</translation>
    </message>
    <message>
        <source>气导辅助分析：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>双耳高频平均听阈</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>双耳语频平均听阈</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单耳听阈加权值</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单耳高频平均听阈</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>单耳语频平均听阈</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>职业性噪声聋测试配置：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>职业性噪声聋：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>计算过程数值：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>分级建议：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>言语词表个数：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>NAudrovaImport</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Audrova 安装目录：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>开始导入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>注册日期</source>
        <translation>REG Date</translation>
    </message>
    <message>
        <source>版本号</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>目录不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>配置文件不存在</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据库文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择“Audrova”目录</source>
        <translation>Select the “Audrova” Folder</translation>
    </message>
</context>
<context>
    <name>NCfgImportExport</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>选择导入文件：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>模块选择：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全选</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开始导入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
</context>
<context>
    <name>NConfigMsg</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>耳声发射听力筛查仪  配置</source>
        <translation>OAE Screener Configuration</translation>
    </message>
    <message>
        <source>配置导入</source>
        <translation>Import Configuration</translation>
    </message>
    <message>
        <source>配置导出</source>
        <translation>Export Configuration</translation>
    </message>
    <message>
        <source> 配置概况</source>
        <translation>Configuration Overview</translation>
    </message>
</context>
<context>
    <name>NDiagnosticTmplSlot</name>
</context>
<context>
    <name>NNetworkCfg</name>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>    HL7及文件对接    </source>
        <translation>    HL7 and File Docking    </translation>
    </message>
    <message>
        <source>使用HL7协议上传测试数据</source>
        <translation>Use HL7 agreement to upload test data</translation>
    </message>
    <message>
        <source>OBR-4：</source>
        <translation>OBR-4:</translation>
    </message>
    <message>
        <source>(通用服务标识符)</source>
        <translation>Universal Service ID</translation>
    </message>
    <message>
        <source> 附带路径：</source>
        <translation>Incidental Path:</translation>
    </message>
    <message>
        <source>路径标识ID：</source>
        <translation>Application ID:</translation>
    </message>
    <message>
        <source>&amp;</source>
        <translation>&amp;</translation>
    </message>
    <message>
        <source>使用文件上传测试数据</source>
        <translation>Use file to transfer test data</translation>
    </message>
    <message>
        <source>报告类型：</source>
        <translation>Report Type:</translation>
    </message>
    <message>
        <source>PDF测试报告</source>
        <translation>PDF Test Report</translation>
    </message>
    <message>
        <source>JPG测试报告</source>
        <translation>JPG Test Report</translation>
    </message>
    <message>
        <source>JPG测试图表（无受试者信息）</source>
        <translation>JPG Test Resolution(No Subject Information)</translation>
    </message>
    <message>
        <source>XML测试报告</source>
        <translation>XML Test Report</translation>
    </message>
    <message>
        <source>编码格式：</source>
        <translation>Coded Format:</translation>
    </message>
    <message>
        <source>GB18030</source>
        <translation>GB18030</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>附加报告：</source>
        <translation>Addition Report:</translation>
    </message>
    <message>
        <source>无附加报告</source>
        <translation>No Addition Report</translation>
    </message>
    <message>
        <source>传输方式：</source>
        <translation>Transmission Mode:</translation>
    </message>
    <message>
        <source>FTP传输</source>
        <translation>FTP Transfer</translation>
    </message>
    <message>
        <source>本地保存</source>
        <translation>Save Locally</translation>
    </message>
    <message>
        <source>本地目录：</source>
        <translation>Local Directory:</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>    数据库对接    </source>
        <translation>    Database Docking    </translation>
    </message>
    <message>
        <source>使用SQLServer数据库上传测试数据</source>
        <translation>Uploads the data by SQL Server database</translation>
    </message>
    <message>
        <source>表名称：</source>
        <translation>Sheet:</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
    <message>
        <source>受试者编号：</source>
        <translation>ID:</translation>
    </message>
    <message>
        <source>测试编号：</source>
        <translation>Test Number:</translation>
    </message>
    <message>
        <source>测试时间：</source>
        <translation>Test Time:</translation>
    </message>
    <message>
        <source>测试设备：</source>
        <translation>Test Device:</translation>
    </message>
    <message>
        <source>测试医师：</source>
        <translation>Physician:</translation>
    </message>
    <message>
        <source>测试数据：</source>
        <translation>Test data:</translation>
    </message>
    <message>
        <source>诊断信息：</source>
        <translation>Diagnostic:</translation>
    </message>
    <message>
        <source>上传时间：</source>
        <translation>Upload time:</translation>
    </message>
    <message>
        <source>color: rgb(255, 0, 0);</source>
        <translation>color: rgb(255, 0, 0);</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>127.0.0.1</source>
        <translation>127.0.0.1</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>21110</source>
        <translation>21110</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test </translation>
    </message>
    <message>
        <source>MSH-3：</source>
        <translation>MSH-3:</translation>
    </message>
    <message>
        <source>Tonvela</source>
        <translation>Tonvela</translation>
    </message>
    <message>
        <source>（发送端应用程序）</source>
        <translation>(Sending Application)</translation>
    </message>
    <message>
        <source>MSH-5：</source>
        <translation>MSH-5:</translation>
    </message>
    <message>
        <source>（接收端应用程序）</source>
        <translation>(Receiving Applications)</translation>
    </message>
    <message>
        <source>用户名：</source>
        <translation>User Name:</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>数据库名称：</source>
        <translation>Database name:</translation>
    </message>
    <message>
        <source>文件名格式：</source>
        <translation>Filename Format:</translation>
    </message>
    <message>
        <source>文件名组成：</source>
        <translation>Filename Composition:</translation>
    </message>
    <message>
        <source>(可拖动排序)</source>
        <translation>(Dragable Sort)</translation>
    </message>
    <message>
        <source>关闭受试者信息获取</source>
        <translation>Stop information Acquisition of subject</translation>
    </message>
    <message>
        <source>使用HL7获取受试者信息</source>
        <translation>Obtain subject information via HL7</translation>
    </message>
    <message>
        <source>使用数据库获取受试者信息</source>
        <translation>Obtain subject information by the database</translation>
    </message>
    <message>
        <source>姓氏：</source>
        <translation>Last Name:</translation>
    </message>
    <message>
        <source>名称：</source>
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
        <source>电话：</source>
        <translation>Telephone:</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>身份证：</source>
        <translation>ID Number:</translation>
    </message>
    <message>
        <source>过敏史：</source>
        <translation>Allergies:</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Remark:</translation>
    </message>
    <message>
        <source>创建日期：</source>
        <translation>Creation Date:</translation>
    </message>
    <message>
        <source>完成标识：</source>
        <translation>Complete Mark:</translation>
    </message>
    <message>
        <source>IP地址无效</source>
        <translation>Invalid IP address</translation>
    </message>
    <message>
        <source>数据库实例名无效</source>
        <translation>Invalid database instance name</translation>
    </message>
    <message>
        <source>端口无效（应为 1 到 65535 的数字）</source>
        <translation>Invalid port (a number from 1 to 65535)</translation>
    </message>
    <message>
        <source>HL7字段不能包含换行</source>
        <translation>HL7 fields cannot contain line breaks</translation>
    </message>
    <message>
        <source>用户名不能为空</source>
        <translation>User Name cannot be empty</translation>
    </message>
    <message>
        <source>正在测试连接，请稍候……</source>
        <translation>Trying to connect, please hold on...</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connect Successfully</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection Failed</translation>
    </message>
    <message>
        <source>XML旧版测试报告（兼容旧软件）</source>
        <translation>XML Test Report (compatible with old software)</translation>
    </message>
    <message>
        <source>FTP目录：</source>
        <translation>FTP Directory:</translation>
    </message>
    <message>
        <source>选择报告保存目录</source>
        <translation>Select the report save directory</translation>
    </message>
    <message>
        <source>本地目录不能为空</source>
        <translation>Local directory cannot be empty</translation>
    </message>
    <message>
        <source>表名称不能为空</source>
        <translation>Sheet cannot be blank</translation>
    </message>
    <message>
        <source>受试者编号项不能为空</source>
        <translation>Subject number cannot be blank</translation>
    </message>
    <message>
        <source>测试数据项不能为空</source>
        <translation>Test data cannot be blank</translation>
    </message>
    <message>
        <source>表名称</source>
        <translation>Table name</translation>
    </message>
    <message>
        <source>列名</source>
        <translation>Column name</translation>
    </message>
    <message>
        <source>文件名格式不能为空</source>
        <translation>Filename format cannot be empty</translation>
    </message>
    <message>
        <source>姓氏项不能为空</source>
        <translation>Last Name cannot be blank</translation>
    </message>
    <message>
        <source>名称项不能为空</source>
        <translation>Name cannot be blank</translation>
    </message>
    <message>
        <source>性别项不能为空</source>
        <translation>Gender cannot be blank</translation>
    </message>
    <message>
        <source>出生日期项不能为空</source>
        <translation>Date of birth cannot be blank</translation>
    </message>
</context>
<context>
    <name>NOAECfg</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>显示配置</source>
        <translation>Display Configuration</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>图表样式：</source>
        <translation type="unfinished">Theme:</translation>
    </message>
    <message>
        <source>数值显示：</source>
        <translation type="unfinished">Numerical Display:</translation>
    </message>
    <message>
        <source>通过区域显示：</source>
        <translation type="unfinished">Display by Region:</translation>
    </message>
    <message>
        <source>报告打印配置</source>
        <translation>Report Printing Configuration</translation>
    </message>
    <message>
        <source>打印机：</source>
        <translation>Printer:</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>纸&#x3000;张：</source>
        <translation>Paper:</translation>
    </message>
    <message>
        <source>数据对接</source>
        <translation>Data Butt</translation>
    </message>
    <message>
        <source>报告上传：</source>
        <translation>Upload:</translation>
    </message>
    <message>
        <source>报告名称：</source>
        <translation>Report name:</translation>
    </message>
    <message>
        <source>数据对接配置需使用管理员用户修改</source>
        <translation>The data docking configuration needs to be modified by the administrator</translation>
    </message>
</context>
<context>
    <name>NOAEDispCfg</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>图表样式：</source>
        <translation>Theme:</translation>
    </message>
    <message>
        <source>柱状图</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>Line Chart</translation>
    </message>
    <message>
        <source>数值显示：</source>
        <translation>Numerical Display:</translation>
    </message>
    <message>
        <source>通过区域显示：</source>
        <translation>Display by Region:</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Save Successfully</translation>
    </message>
</context>
<context>
    <name>NReportCfgSlot</name>
</context>
<context>
    <name>NSystemSettingDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>系统语言：</source>
        <translation>System Language:</translation>
    </message>
    <message>
        <source>  用户管理  </source>
        <translation>  User List  </translation>
    </message>
    <message>
        <source>账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>医师姓名</source>
        <translation>Physician’s Name</translation>
    </message>
    <message>
        <source>电子签名</source>
        <translation>E-Sign</translation>
    </message>
    <message>
        <source>最后使用</source>
        <translation>Last Use</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>  数据对接  </source>
        <translation>  Data Butt  </translation>
    </message>
    <message>
        <source>报告类型</source>
        <translation>Report Type</translation>
    </message>
    <message>
        <source>开启上传</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>上传方式</source>
        <translation>Upload Mode</translation>
    </message>
    <message>
        <source>导出文件名</source>
        <translation>Export Filename</translation>
    </message>
    <message>
        <source>获取受试者配置</source>
        <translation>Get Subject</translation>
    </message>
    <message>
        <source>HL7:IP:127.0.0.1:21110</source>
        <translation>HL7:IP:127.0.0.1:21110</translation>
    </message>
    <message>
        <source>HTTP:IP:127.0.0.1:21110</source>
        <translation>HTTP:IP:127.0.0.1:21110</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除医师</source>
        <translation>Remove Physician</translation>
    </message>
    <message>
        <source>%1上传配置</source>
        <translation>%1 Upload Configuration</translation>
    </message>
    <message>
        <source>%1导出文件名配置</source>
        <translation>%1 Export Filename Configuration</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>HL7</source>
        <translation>HL7</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>、</source>
        <translation> </translation>
    </message>
    <message>
        <source>获取受试者</source>
        <translation>Get Subject</translation>
    </message>
    <message>
        <source>HL7配置</source>
        <translation>HL7 Configuration</translation>
    </message>
    <message>
        <source>FTP配置</source>
        <translation>FTP Configuration</translation>
    </message>
    <message>
        <source>数据库配置</source>
        <translation>Database Configuration</translation>
    </message>
    <message>
        <source>获取受试者信息配置</source>
        <translation>Get Subject Configuration</translation>
    </message>
</context>
<context>
    <name>SettingsWrite</name>
    <message>
        <source>无法写入配置文件 %1</source>
        <translation>The settings file %1 cannot be written</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save Failed</translation>
    </message>
</context>
</TS>
